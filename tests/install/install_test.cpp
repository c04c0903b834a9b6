// The install of this build tree into a temporary DESTDIR, its programs,
// pages, desktop files, uninstall and the Debian package (install_test.sh).
#include <gtest/gtest.h>

#include <string>

#include "support/run.h"

TEST(Install, DestdirUninstallAndPackage) {
    const std::string script = std::string(K2_SOURCE_DIR) + "/tests/install/install_test.sh";
    k2test::RunOptions o;
    o.timeout_ms = 600000;
    k2test::RunResult r = k2test::run("/bin/bash", {script, K2_BINARY_DIR, K2_SOURCE_DIR}, o);
    ASSERT_FALSE(r.timed_out) << r.out << r.err;
    EXPECT_EQ(r.status, 0) << r.out << r.err;
}
