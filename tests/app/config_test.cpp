/*
 * Writes small k2chr.cfg files into a scratch directory, lets parseconfig read them and checks the
 * globals it leaves behind. The fixture saves those globals, sets the start-up defaults and
 * restores everything afterwards, so a test sees just the effect of its own text. Plain settings
 * are driven from a table of texts and getter functions, while palettes, pointer pictures and the
 * extra switches have tests of their own. Calls to cfg within one test build on each other: the
 * palette is loaded afresh, but values such as the colour indices stay as the previous call left
 * them.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>
#include <climits>
#include <cstring>
#include <string>
#include <utility>
#include <vector>
#include "app/k2chr.h"
#include "chr/chr.h"
#include "display/vidgui.h"
#include "display/vidmouse.h"
#include "editor/edhistory.h"
#include "editor/editor.h"
#include "editor/edview.h"
#include "image/pcx.h"
#include "support/pcxfixture.h"

using namespace pcxt;

namespace {

// Nine indices into the palette, not colours: index 8, for example, means the three bytes from 24
// on. COLTEXT sets the first and COLFEAS the last.
const uint8_t defaultcols[9] = {255, 8, 239, 16, 12, 10, 20, 24, 8};

// Every global the configuration may change, saved before a test and put
// back after it; parseconfig runs in a scratch current directory.
class Config : public testing::Test {
protected:
    scratchdir dir;
    std::string oldcwd;
    int8_t s_stpvmd, s_backupon;
    char s_backupfile[76], s_msefile[15];
    uint8_t s_msecursors[192], s_gcols[9], s_edpal[768];
    // The chosen pointer picture is an address inside msecursors, so the address and the 192 bytes
    // it points into have to be saved separately.
    uint8_t* s_msecurs;
    chrtemplt s_chrtdef;
    char s_gridon, s_zoomcfg;
    uint8_t s_zoom;

    // The old directory is noted before chdir and the old globals before the defaults go in. In
    // another order TearDown would put back the scratch directory or the test's own values.
    void SetUp() override {
        char buf[4096];
        ASSERT_TRUE(getcwd(buf, sizeof buf));
        oldcwd = buf;
        ASSERT_EQ(chdir(dir.path().c_str()), 0);
        s_stpvmd = stpvmd;
        s_backupon = backupon;
        std::memcpy(s_backupfile, backupfile, sizeof backupfile);
        std::memcpy(s_msefile, msefile, sizeof msefile);
        std::memcpy(s_msecursors, msecursors, sizeof msecursors);
        std::memcpy(s_gcols, gcols, sizeof gcols);
        std::memcpy(s_edpal, edpal, sizeof edpal);
        s_msecurs = msecurs;
        s_chrtdef = chrtdef;
        s_gridon = gridon;
        s_zoomcfg = zoomcfg;
        s_zoom = zoom;
        // The defaults main sets before it reads the file.
        stpvmd = 1;
        backupon = 1;
        std::snprintf(backupfile, sizeof backupfile, "%s", "$BACK$.CHR");
        std::memcpy(gcols, defaultcols, sizeof gcols);
    }
    // Undoes SetUp and returns to the old directory. SettingsTable also calls it between rows, and
    // the SetUp that follows relies on it: without the return, oldcwd would become the scratch
    // directory itself.
    void TearDown() override {
        stpvmd = s_stpvmd;
        backupon = s_backupon;
        std::memcpy(backupfile, s_backupfile, sizeof backupfile);
        std::memcpy(msefile, s_msefile, sizeof msefile);
        std::memcpy(msecursors, s_msecursors, sizeof msecursors);
        std::memcpy(gcols, s_gcols, sizeof gcols);
        std::memcpy(edpal, s_edpal, sizeof edpal);
        msecurs = s_msecurs;
        chrtdef = s_chrtdef;
        gridon = s_gridon;
        zoomcfg = s_zoomcfg;
        zoom = s_zoom;
        ASSERT_EQ(chdir(oldcwd.c_str()), 0);
    }
    // Replaces the whole file and parses it at once. Nothing is reset here, so a test that calls
    // this twice must itself set back whatever the first text changed.
    void cfg(const std::string& text) {
        writefile("k2chr.cfg", bytes(text.begin(), text.end()));
        parseconfig();
    }
};

using getter = int (*)();
// The getters widen int8_t, char and uint8_t globals to int, so that settings of different types
// fit one table column and print as numbers.
int video() { return stpvmd; }
int backup() { return backupon; }
int grid() { return gridon; }
int zoomval() { return zoom; }
int zoomfixed() { return zoomcfg; }
int coltext() { return gcols[0]; }
int colfeas() { return gcols[8]; }
int colsunchanged() { return std::memcmp(gcols, defaultcols, 9) == 0; }
// The pictures are 64 bytes each, so the distance from the start gives 0 for the first, 1 for the
// simple pointer and 2 for one loaded from a file, at offset 128.
int pointer() { return int(msecurs - msecursors) / 64; }
int frames() { return chrtdef.frames; }
int width() { return chrtdef.width; }
int height() { return chrtdef.height; }
int hotx() { return chrtdef.hotspotx; }
int hoty() { return chrtdef.hotspoty; }
int hotw() { return chrtdef.hotspotwidth; }
int hoth() { return chrtdef.hotspotheight; }
// Reduces the name to a number for the table: 0 is the default, 1 is SAVE.CHR, and 2 stands for
// anything else, an empty name included.
int backupname() { return std::string(backupfile) == "$BACK$.CHR" ? 0 : std::string(backupfile) == "SAVE.CHR" ? 1 : 2; }

// The text is a std::string because some rows hold NUL bytes, which would end a C string early.
// The getters listed in want are the ones checked; a row says nothing about other settings.
struct cfgcase {
    std::string text;
    std::vector<std::pair<getter, int>> want;
};

}  // namespace

// Pins down how the text is split and converted. Tokens need blanks around them, so "VIDEO=2" is
// no setting and the earlier 3 stays. Numbers are cut to a byte before the range check: 259
// becomes 3, ZOOM 258 becomes 2 and COLTEXT 300 becomes 44. A VIDEO value out of range falls back
// to 1, while an unknown BACKUP word changes nothing.
TEST_F(Config, SettingsTable) {
    const std::string longtok(1500, 'A');
    // Its value would be 3, but at 1201 characters the token is too long to count as a number, so
    // the VIDEO = 2 before it stays in force.
    const std::string longnum = std::string(1200, '0') + "3";
    // These lie on either side of the longest file name the configuration takes: 74 characters are
    // stored, while 75 leave the old name in place. In both cases the VIDEO key behind the name is
    // still read.
    const std::string name74(74, 'N'), name75(75, 'N');
    const cfgcase cases[] = {
        {"VIDEO = 3", {{video, 3}}},
        {"video = 3", {{video, 3}}},
        {"ViDeO = 2", {{video, 2}}},
        {"VIDEO = 3\nVIDEO = 5", {{video, 1}}},
        {"VIDEO = 3\nVIDEO = 0", {{video, 1}}},
        {"VIDEO = 3\nVIDEO = -1", {{video, 1}}},
        {"VIDEO = 259", {{video, 3}}},
        {"VIDEO = 2x", {{video, 2}}},
        {"VIDEO = 3 VIDEO = x", {{video, 1}}},
        {"VIDEO = 3\nVIDEO=2", {{video, 3}}},
        {"VIDEO = 3\r\nGRID = ON\r\n", {{video, 3}, {grid, 1}}},
        {"\tVIDEO\t=\t2\t", {{video, 2}}},
        {"BACKUP = OFF", {{backup, 0}}},
        {"backup = off", {{backup, 0}}},
        {"BACKUP = OFF BACKUP = On", {{backup, 1}}},
        {"BACKUP = OFF BACKUP = MAYBE", {{backup, 0}}},
        {"BACKUP = VIDEO = 2", {{backup, 1}, {video, 2}}},
        {"GRID = ON", {{grid, 1}}},
        {"GRID ZOOM = 2", {{grid, 0}, {zoomval, 2}, {zoomfixed, 1}}},
        {"GRID = ON GRID = OFF", {{grid, 0}}},
        {"ZOOM = 4", {{zoomval, 0}, {zoomfixed, 0}}},
        {"ZOOM = -1", {{zoomval, 0}, {zoomfixed, 0}}},
        {"ZOOM = 0", {{zoomval, 0}, {zoomfixed, 1}}},
        {"ZOOM = 3", {{zoomval, 3}, {zoomfixed, 1}}},
        {"ZOOM = 258", {{zoomval, 2}, {zoomfixed, 1}}},
        {"ZOOM = 3 ZOOM = 4", {{zoomval, 0}, {zoomfixed, 0}}},
        {"COLTEXT = 300", {{coltext, 44}}},
        {"colfeas = 7", {{colfeas, 7}}},
        {"COLFOO = 5", {{colsunchanged, 1}}},
        {"COL = 5 COLTEXTX = 5", {{colsunchanged, 1}}},
        {"COLFOO = VIDEO = 2", {{colsunchanged, 1}, {video, 2}}},
        {"# VIDEO = 3", {{video, 1}}},
        {"#VIDEO = 3", {{video, 1}}},
        {"# VIDEO = 3\nVIDEO = 2", {{video, 2}}},
        {"# VIDEO = 3\r\nVIDEO = 2", {{video, 2}}},
        {"#\nVIDEO = 2", {{video, 2}}},
        {"VIDEO = 2 # VIDEO = 3\nGRID = ON", {{video, 2}, {grid, 1}}},
        {"GRID # = ON\nVIDEO = 2", {{grid, 0}, {video, 2}}},
        {"SIMPLEMOUSE = OFF", {{pointer, 0}}},
        {"SIMPLEMOUSE = on", {{pointer, 1}}},
        {"SIMPLEMOUSE = OFF VIDEO = 2", {{pointer, 0}, {video, 2}}},
        {"GRID = ON\nVIDEO", {{grid, 1}, {video, 1}}},
        {"GRID = ON\nVIDEO =", {{grid, 1}, {video, 1}}},
        {"GRID = ON\nVIDEO = ", {{grid, 1}, {video, 1}}},
        {"FRAMES = 10 WIDTH = 20 HEIGHT = 30 HOTX = -1 HOTY = 2 HOTWIDTH = 3 HOTHEIGHT = 4",
         {{frames, 10}, {width, 20}, {height, 30}, {hotx, -1}, {hoty, 2}, {hotw, 3}, {hoth, 4}}},
        {"FRAMES = 99999999999", {{frames, INT_MAX}}},
        {"FRAMES = -99999999999", {{frames, INT_MIN}}},
        {"FRAMES = +12", {{frames, 12}}},
        {"BACKUPFILE = \"SAVE.CHR\"", {{backupname, 1}}},
        {"BACKUPFILE = \"SAVE.CHR'", {{backupname, 1}}},
        {"BACKUPFILE = SAVE.CHR", {{backupname, 0}}},
        {"BACKUPFILE = \"\"", {{backupname, 2}}},
        {"BACKUPFILE = VIDEO = 2", {{backupname, 0}, {video, 2}}},
        {std::string("BACKUPFILE = \"\0AB\"", 18), {{backupname, 2}}},
        {std::string("BACKUPFILE = \"SAVE.CHR\0AB\"", 26), {{backupname, 1}}},
        {("BACKUPFILE = \"" + name74 + "\" VIDEO = 2"), {{backupname, 2}, {video, 2}}},
        {("BACKUPFILE = \"" + name75 + "\" VIDEO = 2"), {{backupname, 0}, {video, 2}}},
        {(longtok + " VIDEO = 2"), {{video, 2}}},
        {("VIDEO = 2 VIDEO = " + longnum), {{video, 2}}},
        {("VIDEO " + longtok + " = 3"), {{video, 1}}},
        {("BACKUPFILE = \"" + longtok + "\""), {{backupname, 0}}},
    };
    // TearDown has to come before SetUp here, or SetUp would save the previous row's results as
    // the values to restore. The last SetUp is matched by the TearDown that the framework calls.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text.substr(0, 80));
        TearDown();
        SetUp();
        cfg(c.text);
        for (const auto& [get, want] : c.want) EXPECT_EQ(get(), want);
    }
    // This looks at what the last row of the table left, a name of 1500 characters that was
    // refused. A row added behind it must not change BACKUPFILE.
    EXPECT_EQ(std::string(backupfile), "$BACK$.CHR");
    cfg("BACKUPFILE = \"" + name74 + "\"");
    EXPECT_EQ(std::string(backupfile), name74);
}

TEST_F(Config, DefaultPaletteAndNearestColour) {
    // A filler that differs from the default palette shows that parseconfig really wrote all 768
    // bytes, even though the scratch directory has no configuration file.
    std::memset(edpal, 0x55, sizeof edpal);
    parseconfig();  // no file: the default palette still goes in
    EXPECT_EQ(0, std::memcmp(edpal, kavetpal, sizeof edpal));

    // The interface colours of the default palette.
    const uint8_t want[9][3] = {{63, 63, 63}, {14, 14, 14}, {63, 63, 0},  {28, 28, 28}, {21, 21, 21},
                                {17, 17, 17}, {34, 34, 34}, {41, 41, 41}, {14, 14, 14}};
    for (int i = 0; i < 9; ++i)
        for (int k = 0; k < 3; ++k) EXPECT_EQ(kavetpal[defaultcols[i] * 3 + k], want[i][k]) << i;
    EXPECT_EQ(matchcolour(63, 63, 63, kavetpal), 255);
    EXPECT_EQ(matchcolour(0, 0, 0, kavetpal), 0);  // 247 is black too
    EXPECT_EQ(matchcolour(63, 0, 0, kavetpal), 32);
    EXPECT_EQ(matchcolour(41, 0, 40, kavetpal), 248);

    // Sum of differences, lowest index on a tie.
    uint8_t pal[768] = {};
    // Distances are worked out by hand. For (11, 20, 30) a and b are both 1 away and c is 3 away,
    // so entry 5 wins by its lower index. For (13, 20, 30) they are 3, 1 and 5 away, which gives
    // entry 6. The filler of 60 is too far off to interfere.
    const uint8_t a[3] = {10, 20, 30}, b[3] = {12, 20, 30}, c[3] = {9, 20, 31};
    std::memset(pal, 60, 768);
    std::memcpy(pal + 3 * 5, a, 3);
    std::memcpy(pal + 3 * 6, b, 3);
    std::memcpy(pal + 3 * 7, c, 3);
    EXPECT_EQ(matchcolour(10, 20, 30, pal), 5);
    EXPECT_EQ(matchcolour(11, 20, 30, pal), 5);  // 5 and 6 both at 1
    EXPECT_EQ(matchcolour(9, 20, 30, pal), 5);   // 5 and 7 both at 1
    EXPECT_EQ(matchcolour(13, 20, 30, pal), 6);
}

TEST_F(Config, PaletteFileAndColourCarryOver) {
    // 300 bytes of white: the first 100 entries, the rest stay.
    writefile("white.pal", bytes(300, 63));
    cfg("PALETTE = \"white.pal\"");
    for (int i = 0; i < 300; ++i) ASSERT_EQ(edpal[i], 63) << i;
    EXPECT_EQ(0, std::memcmp(edpal + 300, kavetpal + 300, 768 - 300));
    // Each interface colour is matched again in the new palette.
    uint8_t want[9];
    // The expected indices come from the default colour of each entry, looked up in the palette
    // just loaded. This rests on gcols still holding defaultcols when the file was parsed, as
    // SetUp left it.
    for (int i = 0; i < 9; ++i) {
        const uint8_t* c = kavetpal + defaultcols[i] * 3;
        want[i] = matchcolour(char(c[0]), char(c[1]), char(c[2]), edpal);
    }
    EXPECT_EQ(0, std::memcmp(gcols, want, 9));
    // Entries 0 to 99 and entry 255 are all white now, and a tie goes to the lowest index.
    EXPECT_EQ(gcols[0], 0);  // white is now entry 0

    // A COL key before PALETTE is carried over by its colour in the default
    // palette; one after it is an index into the loaded palette.
    bytes inv(768);
    // Reverses the order of the entries but not of the three bytes within one: entry 33 starts at
    // i = 99 and takes its bytes from (255 - 33) * 3 = 666 on.
    for (int i = 0; i < 768; ++i) inv[i] = kavetpal[(255 - i / 3) * 3 + i % 3];
    writefile("inv.pal", inv);
    cfg("COLTEXT = 33 COLDTEX = 247 PALETTE = \"inv.pal\" COLHIGH = 7");
    EXPECT_EQ(gcols[0], 255 - 33);
    // Entry 247 is black and lands at 8. Entry 0 is black as well but lands at 255, so the lower
    // index decides for 8.
    EXPECT_EQ(gcols[1], 255 - 247);
    EXPECT_EQ(gcols[2], 7);
    // A second palette looks up the colour the current index has in the
    // default palette (not in the first loaded one): 33 becomes 222, whose
    // default colour is entry 33 of the reversed palette.
    cfg("COLTEXT = 33 PALETTE = \"inv.pal\" PALETTE = \"inv.pal\"");
    EXPECT_EQ(gcols[0], 33);
    // Longer files give 768 bytes.
    bytes longer(1000, 1);
    writefile("long.pal", longer);
    cfg("PALETTE = \"long.pal\"");
    EXPECT_EQ(0, std::memcmp(edpal, longer.data(), 768));

    // A palette that cannot be opened changes nothing, and a value without
    // quotes is no name.
    std::memcpy(gcols, defaultcols, 9);
    // The colour indices were set back just before because the earlier calls had moved them. The
    // palette needs no such reset, since parseconfig puts the default one in before it applies the
    // keys.
    cfg("PALETTE = \"none.pal\" PALETTE = white.pal");
    EXPECT_EQ(0, std::memcmp(edpal, kavetpal, 768));
    EXPECT_EQ(0, std::memcmp(gcols, defaultcols, 9));

    // Nor does a directory of that name: no colour is carried over (224
    // would become 32, the lower entry of the same red).
    ASSERT_EQ(mkdir("dir.pal", 0755), 0);
    // On Linux a directory can be opened for reading with fopen and fails when it is read, so a
    // successful open is no proof of a palette. Had the colours been matched again, 224 would show
    // up as 32.
    cfg("COLHIGH = 224 PALETTE = \"dir.pal\"");
    EXPECT_EQ(gcols[2], 224);
}

TEST_F(Config, MousePointerImages) {
    bytes img(16 * 16);
    // Every pixel gets its own number, y * 16 + x, so the comparison below tells exactly which
    // part of the picture was copied.
    for (int i = 0; i < 256; ++i) img[i] = uint8_t(i);
    const bytes pal(768, 0);
    ASSERT_EQ(savepcx("ARROW.PCX", img.data(), 16, 16, pal.data()), 0);
    // The number of characters decides here: 13 are accepted and 14 are refused, although the
    // pictures are the same.
    ASSERT_EQ(savepcx("ABCDEFGHI.PCX", img.data(), 16, 16, pal.data()), 0);   // 13 characters
    ASSERT_EQ(savepcx("ABCDEFGHIJ.PCX", img.data(), 16, 16, pal.data()), 0);  // 14
    // Eight pixels of 4 bits take 4 bytes a line, so 8 lines need 32 bytes. A value of 0x11 is
    // below the PCX run codes and stands for itself.
    writefile("FOUR.PCX", pcxfile({.bits = 4, .xmax = 7, .ymax = 7, .bpl = 4}, bytes(32, 0x11)));

    // The name is recorded in msefile even though the picture is refused; the choice of pointer is
    // what stays unchanged.
    cfg("MOUSE = \"FOUR.PCX\"");
    EXPECT_EQ(msecurs, msecursors);
    EXPECT_STREQ(msefile, "FOUR.PCX");
    cfg("MOUSE = \"NONE.PCX\"");
    EXPECT_EQ(msecurs, msecursors);

    cfg("MOUSE = \"ARROW.PCX\"");
    EXPECT_EQ(msecurs, msecursors + 128);
    EXPECT_STREQ(msefile, "ARROW.PCX");
    // The top left 8 x 8 pixels are taken from the 16 x 16 picture, with their numbers unchanged:
    // byte 128 + 8, the start of the second row, must equal img[16].
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) ASSERT_EQ(msecursors[128 + y * 8 + x], img[y * 16 + x]);
    EXPECT_EQ(0, std::memcmp(msecursors, s_msecursors, 128));

    // ARROW.PCX left the pointer at offset 128. Without this reset the check below could not tell
    // a refused name from a loaded one.
    msecurs = msecursors;
    cfg("MOUSE = \"ABCDEFGHIJ.PCX\"");
    EXPECT_EQ(msecurs, msecursors);
    EXPECT_STREQ(msefile, "ARROW.PCX");
    cfg("MOUSE = \"ABCDEFGHI.PCX\"");
    EXPECT_EQ(msecurs, msecursors + 128);
    EXPECT_STREQ(msefile, "ABCDEFGHI.PCX");

    // Later settings win; a failed MOUSE leaves the simple pointer chosen.
    cfg("MOUSE = \"ARROW.PCX\" SIMPLEMOUSE = ON MOUSE = \"FOUR.PCX\"");
    // ARROW.PCX selects offset 128, SIMPLEMOUSE moves to 64, and the refused FOUR.PCX leaves it
    // there.
    EXPECT_EQ(msecurs, msecursors + 64);
}

TEST_F(Config, SimplePointerColour) {
    cfg("SIMPLEMOUSECOL = 260");
    // 260 is stored in a byte as 4. It replaces the nonzero pixels of the second picture, while
    // zero pixels stay zero, so the shape survives. Setting the colour does not select that
    // picture.
    for (int i = 0; i < 64; ++i) ASSERT_EQ(msecursors[64 + i], s_msecursors[64 + i] ? 4 : 0) << i;
    EXPECT_EQ(0, std::memcmp(msecursors, s_msecursors, 64));
    EXPECT_EQ(msecurs, msecursors);
}

// The extras: UNDO takes 2 to 1000 (anything else leaves it as it was),
// ONION and LINES are switches; a later setting wins.
TEST_F(Config, ExtrasUndoOnionLines) {
    struct C {
        const char* text;
        int undo;
        char onion, lines;
    } const cases[] = {
        {"", 0, 0, 0},
        {"UNDO = 50\nONION = on\nlines = ON\n", 50, 1, 1},
        {"undo = 2 UNDO = 1000", 1000, 0, 0},
        {"UNDO = 1\nUNDO = 1001\nUNDO = -5\nUNDO = x\n", 0, 0, 0},
        {"UNDO = 7\nUNDO = 0\n", 7, 0, 0},
        {"ONION = ON\nONION = OFF\nLINES = MAYBE\n", 0, 0, 0},
        {"ONION LINES = on", 0, 0, 1},
        {"# UNDO = 9\nONION = yes", 0, 0, 0},
    };
    for (const C& c : cases) {
        // The fixture does not save these globals, so they are cleared before each row and once
        // more after the loop. Otherwise the 50 of one row would pass for the result of the next.
        undodepth = 0;
        onioncfg = onionon = lineson = 0;
        cfg(c.text);
        EXPECT_EQ(undodepth, c.undo) << c.text;
        EXPECT_EQ(onioncfg, c.onion) << c.text;
        // ONION sets two globals, the configured switch and the current state, and both have to
        // follow the last value given.
        EXPECT_EQ(onionon, c.onion) << c.text << ": shown from the start";
        EXPECT_EQ(lineson, c.lines) << c.text;
    }
    undodepth = 0;
    onioncfg = onionon = lineson = 0;
}

// FRAMEOPS, SHAPES, HOTSPOT, NOTICES and PALEDIT are switches of their
// own; F9 of PALEDIT writes to the file the last PALETTE key names.
TEST_F(Config, ExtrasFrameopsShapesHotspotNoticesPaledit) {
    struct C {
        const char* text;
        char frameops, shapes, hotspot, notices, paledit;
        const char* palfile;
    } const cases[] = {
        {"", 0, 0, 0, 0, 0, ""},
        {"FRAMEOPS = on\nshapes = ON\nHotSpot = On\nnotices = on\nPALEDIT = ON\n", 1, 1, 1, 1, 1, ""},
        {"FRAMEOPS = ON FRAMEOPS = OFF SHAPES = yes NOTICES PALEDIT = off", 0, 0, 0, 0, 0, ""},
        {"HOTSPOT SHAPES = on", 0, 1, 0, 0, 0, ""},
        {"PALETTE = \"a.pal\" PALETTE = \"none.pal\" PALEDIT = on", 0, 0, 0, 0, 1, "none.pal"},
    };
    for (const C& c : cases) {
        // These switches and the palette name are outside what the fixture saves, so the test
        // clears them for each row and again at the end.
        frameopson = shapeson = hotspoton = noticeson = paleditcfg = 0;
        edpalfile[0] = 0;
        cfg(c.text);
        EXPECT_EQ(frameopson, c.frameops) << c.text;
        EXPECT_EQ(shapeson, c.shapes) << c.text;
        EXPECT_EQ(hotspoton, c.hotspot) << c.text;
        EXPECT_EQ(noticeson, c.notices) << c.text;
        EXPECT_EQ(paleditcfg, c.paledit) << c.text;
        // Neither a.pal nor none.pal exists in the scratch directory, yet the last name is kept:
        // it is recorded whether or not the palette could be loaded.
        EXPECT_STREQ(edpalfile, c.palfile) << c.text;
    }
    frameopson = shapeson = hotspoton = noticeson = paleditcfg = 0;
    edpalfile[0] = 0;
}
