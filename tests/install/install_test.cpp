// The install of this build tree into a temporary DESTDIR, its programs,
// pages, desktop files, uninstall and the Debian package (install_test.sh).
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <string>

TEST(Install, DestdirUninstallAndPackage) {
    std::string cmd = std::string("bash '") + K2_SOURCE_DIR + "/tests/install/install_test.sh' '" +
                      K2_BINARY_DIR + "' '" + K2_SOURCE_DIR + "'";
    int rc = std::system(cmd.c_str());
    ASSERT_TRUE(WIFEXITED(rc)) << cmd;
    EXPECT_EQ(WEXITSTATUS(rc), 0) << cmd;
}
