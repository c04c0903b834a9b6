// The real program in a window under a private X server (window_test.sh).
#include <gtest/gtest.h>

#include <string>

#include "support/run.h"

#ifndef K2DEMO_BIN
// Used unless the build names the program itself; adjacent string literals join into one path.
#define K2DEMO_BIN K2_BINARY_DIR "/k2demo"
#endif

namespace {

// Two fixtures, so that each program gets its own list of scenarios.
class WindowTest : public ::testing::TestWithParam<const char*> {};
class EditorWindowTest : public ::testing::TestWithParam<const char*> {};

// Runs one scenario of window_test.sh on a program: 0 passed, 77 skipped.
void scenario(const char* name, const std::string& program) {
    const std::string script = std::string(K2_SOURCE_DIR) + "/tests/host/sdl/window_test.sh";
    k2test::RunOptions o;
    o.timeout_ms = 120000;
    k2test::RunResult r = k2test::run("/bin/bash", {script, name, program}, o);
    // Checked before the status, which means nothing for a run that was stopped.
    ASSERT_FALSE(r.timed_out) << name << ": " << r.err;
    if (r.status == 77) GTEST_SKIP() << r.err << "(set CI=true to fail instead)";
    EXPECT_EQ(r.status, 0) << name << " on " << program << ": " << r.out << r.err;
}

// The call is the whole body, because a skip or failed ASSERT returns only from scenario().
TEST_P(WindowTest, Scenario) { scenario(GetParam(), K2DEMO_BIN); }

TEST_P(EditorWindowTest, Scenario) { scenario(GetParam(), K2CHR_BIN); }

INSTANTIATE_TEST_SUITE_P(Editor, EditorWindowTest,
                         ::testing::Values("editor-draw", "editor-zoom", "editor-close", "editor-close-wm",
                                           "editor-refused"));

// Each name goes to window_test.sh as its first argument, so it must be one the script knows.
INSTANTIATE_TEST_SUITE_P(Demo, WindowTest, ::testing::Values("click2", "click3", "keys", "resize", "sigterm"));

}  // namespace
