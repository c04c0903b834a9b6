// The real program in a window under a private X server (window_test.sh).
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <string>

#ifndef K2DEMO_BIN
#define K2DEMO_BIN K2_BINARY_DIR "/k2demo"
#endif

namespace {

class WindowTest : public ::testing::TestWithParam<const char*> {};
class EditorWindowTest : public ::testing::TestWithParam<const char*> {};

TEST_P(WindowTest, Scenario) {
    std::string cmd = std::string("bash '") + K2_SOURCE_DIR + "/tests/host/sdl/window_test.sh' " +
                      GetParam() + " '" + K2DEMO_BIN + "'";
    int rc = std::system(cmd.c_str());
    ASSERT_TRUE(WIFEXITED(rc)) << cmd;
    if (WEXITSTATUS(rc) == 77) GTEST_SKIP() << "no X server here (set CI=true to fail instead)";
    EXPECT_EQ(WEXITSTATUS(rc), 0) << cmd;
}

TEST_P(EditorWindowTest, Scenario) {
    std::string cmd = std::string("bash '") + K2_SOURCE_DIR + "/tests/host/sdl/window_test.sh' " +
                      GetParam() + " '" + K2CHR_BIN + "'";
    int rc = std::system(cmd.c_str());
    ASSERT_TRUE(WIFEXITED(rc)) << cmd;
    if (WEXITSTATUS(rc) == 77) GTEST_SKIP() << "no X server here (set CI=true to fail instead)";
    EXPECT_EQ(WEXITSTATUS(rc), 0) << cmd;
}

INSTANTIATE_TEST_SUITE_P(Editor, EditorWindowTest,
                         ::testing::Values("editor-draw", "editor-zoom", "editor-close"));

INSTANTIATE_TEST_SUITE_P(Demo, WindowTest,
                         ::testing::Values("click2", "click3", "keys", "resize", "sigterm"));

}  // namespace
