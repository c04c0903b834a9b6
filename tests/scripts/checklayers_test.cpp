// scripts/check-layers: the source tree passes, and a tree that breaks each
// kind of rule is refused with the file, the line and the rule.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "support/files.h"
#include "support/run.h"

namespace {

// The script comes from the source tree even when a scratch tree is checked; the tree to judge is
// passed as its argument.
const std::string kScript = std::string(K2_SOURCE_DIR) + "/scripts/check-layers";

k2test::RunResult check(const std::string& root) { return k2test::run(kScript, {root}); }

// A file of the scratch tree with the given lines.
void put(const k2test::TempDir& d, const std::string& rel, const std::string& text) {
    // The parent directories must exist first, because opening a file for writing does not create
    // them. A directory left by an earlier put is no error.
    std::filesystem::create_directories(std::filesystem::path(d / rel).parent_path());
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
    // Covers three allowed kinds at once: a header of its own directory, one from src/save/, and a
    // system header.
    put(d, "src/chr/a.cpp", "#include \"chr/chr.h\"\n#include \"save/safesave.h\"\n#include <cstdio>\n");
    put(d, "src/editor/edview.h", "#pragma once\n");
    put(d, "src/dialogs/b.cpp", "#include \"editor/edview.h\"\n#include \"chr/chr.h\"\n");
    put(d, "src/host/sdl/c.cpp", "#include <SDL.h>\n");
    put(d, "tools/chrconv/d.cpp", "#include \"chr/chr.h\"\n");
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
    // No chr.h is written in this tree, yet the expected message still names src/chr/ as the
    // target.
    put(d, "tools/celtrim/d.cpp", "#include \"chr/chr.h\"\n");
    put(d, "src/undo/e.cpp", "#include \"chr/chr.h\"\n");
    put(d, "tests/pc/f.cpp", "#include \"SDL.h\"\n");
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
    };
    // The added newline ties each match to the end of an output line, so extra text after the rule
    // fails. The order of the messages is free.
    for (const char* w : want) EXPECT_NE(r.out.find(std::string(w) + "\n"), std::string::npos) << w << "\n" << r.out;
    // The total goes to stderr, apart from the messages on stdout. Each of the six .cpp files
    // breaks one rule, so a new case changes this number as well as the list.
    EXPECT_NE(r.err.find("6 include(s) break the layers"), std::string::npos) << r.err;
}

}  // namespace
