// scripts/check-layers: the source tree passes, and a tree that breaks each
// kind of rule is refused with the file, the line and the rule.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "support/files.h"
#include "support/run.h"

namespace {

// The checker is run from the source tree itself, so the scratch trees below are judged by the
// same script and layer table as the real one.
const std::string kScript = std::string(K2_SOURCE_DIR) + "/scripts/check-layers";

// The root is the script's only argument. The tests read three things back: the status (0 for a
// pass, 1 for broken rules), the messages on out and the count of breaks on err.
k2test::RunResult check(const std::string& root) { return k2test::run(kScript, {root}); }

// A file of the scratch tree with the given lines.
void put(const k2test::TempDir& d, const std::string& rel, const std::string& text) {
    // write_file opens a stream and makes no directories, so the parents must exist first; parents
    // already made by an earlier put are no error.
    std::filesystem::create_directories(std::filesystem::path(d / rel).parent_path());
    // A failed ASSERT returns from put alone: the test is marked failed but still goes on to run
    // the script on an incomplete tree.
    ASSERT_TRUE(k2test::write_file(d / rel, text));
}

TEST(CheckLayers, TheSourceTreeFollowsTheLayers) {
    k2test::RunResult r = check(K2_SOURCE_DIR);
    EXPECT_EQ(r.status, 0) << r.out << r.err;
    EXPECT_NE(r.out.find("follow the layers"), std::string::npos) << r.out;
}

TEST(CheckLayers, AllowedIncludesPass) {
    k2test::TempDir d;
    put(d, "src/chr/chr.h", "#pragma once\n");
    put(d, "src/save/safesave.h", "#pragma once\n");
    put(d, "src/chr/a.cpp", "#include \"chr/chr.h\"\n#include \"save/safesave.h\"\n#include <cstdio>\n");
    put(d, "src/editor/edview.h", "#pragma once\n");
    // edview.h is one of the two headers through which src/dialogs/ may enter src/editor/; the
    // next test swaps in editor.h and expects a refusal.
    put(d, "src/dialogs/b.cpp", "#include \"editor/edview.h\"\n#include \"chr/chr.h\"\n");
    put(d, "src/host/sdl/c.cpp", "#include <SDL.h>\n");
    put(d, "src/chr/chrfile.h", "#pragma once\n");
    // chrfile.h is open to this tool while chr.h from the same directory is not, so the rule here
    // goes by header and not just by directory.
    put(d, "tools/chrconv/d.cpp", "#include \"chr/chrfile.h\"\n");
    put(d, "tests/editor/e.cpp", "#include \"editor/edview.h\"\n");
    k2test::RunResult r = check(d.path());
    EXPECT_EQ(r.status, 0) << r.out << r.err;
}

TEST(CheckLayers, EachBrokenRuleIsNamedWithFileAndLine) {
    k2test::TempDir d;
    put(d, "src/editor/edview.h", "#pragma once\n");
    put(d, "src/editor/editor.h", "#pragma once\n");
    put(d, "src/chr/a.cpp", "// the core\n#include \"editor/edview.h\"\n");
    put(d, "src/dialogs/b.cpp", "#include \"editor/editor.h\"\n");
    put(d, "src/display/c.cpp", "\n\n#include <SDL2/SDL.h>\n");
    // This tree holds no src/chr/chr.h, yet the message must still name src/chr/: a break is
    // reported even when the included file is absent.
    put(d, "tools/celtrim/d.cpp", "#include \"chr/chr.h\"\n");
    put(d, "tools/chrconv/h.cpp", "#include \"chr/chr.h\"\n");
    // A directory without an entry in the layer table is refused, not passed over, so a new one
    // under src/ needs an entry.
    put(d, "src/undo/e.cpp", "#include \"chr/chr.h\"\n");
    put(d, "tests/pc/f.cpp", "#include \"SDL.h\"\n");
    put(d, "src/pc/pcstate.h", "#pragma once\n");
    // src/display/ may include pc/pc.h, as linktree does below, so what is refused here is this
    // one header, not the layer.
    put(d, "src/display/g.cpp", "#include \"pc/pcstate.h\"\n");
    k2test::RunResult r = check(d.path());
    EXPECT_EQ(r.status, 1) << r.out << r.err;
    const char* want[] = {
        "src/chr/a.cpp:2: #include \"editor/edview.h\": src/chr/ (the character core: no screen, no editor) "
        "may include only src/save/, not src/editor/",
        "src/dialogs/b.cpp:1: #include \"editor/editor.h\": src/dialogs/ enters src/editor/ only through "
        "src/editor/edview.h, src/editor/fields.h",
        "src/display/c.cpp:3: #include <SDL2/SDL.h>: SDL is included only in src/host/sdl/ and tests/host/sdl/",
        "tools/celtrim/d.cpp:1: #include \"chr/chr.h\": tools/celtrim/ (celtrim, which shares no code with the "
        "editor) may include nothing outside itself, not src/chr/",
        "src/undo/e.cpp:1: #include \"chr/chr.h\": src/undo/ is not in the layer table of scripts/check-layers",
        "tests/pc/f.cpp:1: #include \"SDL.h\": SDL is included only in src/host/sdl/ and tests/host/sdl/",
        "src/display/g.cpp:1: #include \"pc/pcstate.h\": src/pc/pcstate.h (the emulated PC's inside) is included "
        "only in src/pc/",
        "tools/chrconv/h.cpp:1: #include \"chr/chr.h\": src/chr/chr.h (the character being edited: the editor's "
        "globals) is included only in src/, not in the tools",
    };
    // The added newline makes each message match to its end, so extra text after it fails; the
    // order of the messages is left open.
    for (const char* w : want) EXPECT_NE(r.out.find(std::string(w) + "\n"), std::string::npos) << w << "\n" << r.out;
    // The count equals the entries in want, so an unexpected ninth break fails too. Change both
    // together.
    EXPECT_NE(r.err.find("8 include(s) break the layers"), std::string::npos) << r.err;
}

// A small CMake tree: the emulated PC, the display on it, and a test of
// the PC. links is appended to its CMakeLists.txt.
void linktree(const k2test::TempDir& d, const std::string& links) {
    put(d, "src/pc/pc.h", "#pragma once\n");
    put(d, "src/pc/pc.cpp", "#include \"pc/pc.h\"\n");
    put(d, "src/display/video.cpp", "#include \"pc/pc.h\"\n");
    // t.cpp names no src/ header itself; it reaches src/pc/ only through this support header.
    put(d, "tests/support/fix.h", "#include \"pc/pc.h\"\n");
    put(d, "tests/pc/t.cpp", "#include \"support/fix.h\"\nint main() {}\n");
    // links comes last because target_link_libraries and target_sources need targets that are
    // already defined.
    put(d, "CMakeLists.txt",
        "cmake_minimum_required(VERSION 3.20)\nproject(t LANGUAGES CXX)\n"
        "add_library(k2pc STATIC src/pc/pc.cpp)\n"
        "add_library(k2display STATIC src/display/video.cpp)\n"
        "add_executable(test_pc tests/pc/t.cpp)\n" +
            links);
}

TEST(CheckLayers, LinksFollowTheLayerTable) {
    k2test::TempDir d;
    linktree(d,
             "target_link_libraries(k2display PUBLIC k2pc)\n"
             "target_link_libraries(test_pc PRIVATE k2pc)\n");
    k2test::RunResult r = check(d.path());
    EXPECT_EQ(r.status, 0) << r.out << r.err;
    // The three are k2pc, k2display and test_pc; k2pc counts although it links nothing.
    EXPECT_NE(r.out.find("3 targets link as they do"), std::string::npos) << r.out;
}

TEST(CheckLayers, EachBrokenLinkNamesTheTargetAndTheLink) {
    k2test::TempDir d;
    put(d, "src/display/vidmouse.cpp", "\n");
    // Each line breaks one rule: a display source built into k2pc, a link from the PC up to the
    // display, and a test linking a library its sources don't use.
    linktree(d,
             "target_sources(k2pc PRIVATE src/display/vidmouse.cpp)\n"
             "target_link_libraries(k2pc PUBLIC k2display)\n"
             "target_link_libraries(test_pc PRIVATE k2pc k2display)\n");
    k2test::RunResult r = check(d.path());
    EXPECT_EQ(r.status, 1) << r.out << r.err;
    const char* want[] = {
        "CMake: k2pc builds src/display/vidmouse.cpp, which belongs in k2display (src/display/)",
        "CMake: k2pc links k2display: src/pc/ (the emulated PC) may use nothing outside itself",
        "CMake: test_pc links k2display, but its sources use only src/pc/",
    };
    for (const char* w : want) EXPECT_NE(r.out.find(std::string(w) + "\n"), std::string::npos) << w << "\n" << r.out;
    // The misplaced source file is counted among the links, which makes three.
    EXPECT_NE(r.err.find("3 link(s) break the layers"), std::string::npos) << r.err;
}

}  // namespace
