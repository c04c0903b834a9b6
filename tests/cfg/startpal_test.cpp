// The palette read without the editor (cfg/palette.h) is the one the
// editor's own reading of k2chr.cfg installs.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cstring>
#include <string>
#include "app/k2chr.h"
#include "cfg/palette.h"
#include "chr/chr.h"
#include "display/vidgui.h"
#include "editor/edview.h"
#include "support/pcxfixture.h"

using namespace pcxt;

TEST(StartPalette, SameAsTheEditors) {
    scratchdir dir;
    char old[4096];
    ASSERT_TRUE(getcwd(old, sizeof old));
    ASSERT_EQ(chdir(dir.path().c_str()), 0);
    uint8_t s_edpal[768], s_gcols[9];
    std::memcpy(s_edpal, edpal, 768);
    std::memcpy(s_gcols, gcols, 9);
    char s_backupfile[76];
    std::memcpy(s_backupfile, backupfile, sizeof backupfile);
    char s_grid = gridon;

    writefile("a.pal", bytes(768, 5));
    writefile("b.pal", bytes(30, 60));
    ASSERT_EQ(mkdir("d.pal", 0755), 0);
    const char* const cases[] = {
        "",
        "PALETTE = \"a.pal\"",
        "PALETTE = \"a.pal\" PALETTE = \"b.pal\"",  // the shorter one over the first
        "palette = \"b.pal\" PALETTE = \"none.pal\"",
        "PALETTE = \"d.pal\"",
        "PALETTE = a.pal",
        "# PALETTE = \"a.pal\"\nGRID = ON",
        "GRID = PALETTE = \"b.pal\"",        // not a switch: PALETTE is examined
        "BACKUPFILE = PALETTE = \"a.pal\"",  // not a name: the same
        "BACKUPFILE = \"PALETTE\" = \"a.pal\"",
        "PALETTE \"a.pal\"",
        "PALETTE =",
    };
    for (const char* c : cases) {
        writefile("k2chr.cfg", bytes(c, c + std::strlen(c)));
        parseconfig();
        uint8_t pal[768];
        std::memset(pal, 99, sizeof pal);
        startpalette(pal);
        EXPECT_EQ(0, std::memcmp(pal, edpal, 768)) << c;
    }
    // No file: the default palette.
    ASSERT_EQ(unlink("k2chr.cfg"), 0);
    uint8_t pal[768];
    startpalette(pal);
    EXPECT_EQ(0, std::memcmp(pal, kavetpal, 768));

    std::memcpy(edpal, s_edpal, 768);
    std::memcpy(gcols, s_gcols, 9);
    std::memcpy(backupfile, s_backupfile, sizeof backupfile);
    gridon = s_grid;
    ASSERT_EQ(chdir(old), 0);
}
