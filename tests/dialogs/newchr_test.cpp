// "Create New CHR" in mode 1 (its origin at (50, 60)): field clamps, hit
// regions, the K1 values, the size limit and the clipboard.
#include "dialogs/k2cemod.h"
#include "support/dlgfix.h"

using namespace dlgfix;

namespace {

// Feeds clicks and keys to the dialog that creates a character, then checks the globals describing
// the new one. The dialog starts from the template chrtdef, which the fixture sets to known values
// and restores afterwards. The current character is given different values, so a test can tell a
// built character from one left alone. Scripts often end with one key more than needed, and
// allread() then shows whether an earlier input had already closed the dialog.
constexpr int TX = 50, TY = 60;

// Script text that edits the field under (mx, my) of the dialog: clear the
// value that is there, type text, Enter.
std::string edit(int mx, int my, const std::string& text) {
    std::string s = "click " + std::to_string(TX + mx) + " " + std::to_string(TY + my) + "\n";
    // Five backspaces are enough for any value, since a field holds at most four characters.
    for (int i = 0; i < 5; ++i) s += "key backspace\n";
    if (!text.empty()) s += "type " + text + "\n";
    return s + "key enter\n";
}

// Centres of the value boxes, in the order of the globals below.
const int kAt[7][2] = {{70, 17}, {70, 29}, {70, 41}, {180, 17}, {180, 29}, {180, 41}, {180, 53}};
int* const kGlobal[7] = {&cframes, &cwidth, &cheight, &chotx, &choty, &chotw, &choth};
// The template's values in the order of kGlobal. Width comes before height here but after it in
// chrtdef, so 20 and 24 change places.
const int kTemplate[7] = {12, 20, 24, 1, 2, 3, 4};

class NewChr : public DlgTest {
protected:
    void SetUp() override {
        DlgTest::SetUp();
        saved = chrtdef;
        chrtdef = {12, 24, 20, 1, 2, 3, 4};  // frames, height, width, hotspot
        chrtype = 0;
        fresh();
    }
    // Sets up a 10-frame, 16 x 32 character whose hotspot and idle frames differ from what the
    // template would bring. The -5 shows that a cancelled dialog left the hotspot alone, and 1 to
    // 4 show that a new K2 character keeps the idle frames.
    void fresh() {
        start(1, 16, 32, 10);
        chotx = choty = chotw = choth = -5;
        cfleft = 1, cfright = 2, cfup = 3, cfdown = 4;
    }
    void TearDown() override {
        chrtdef = saved;
        DlgTest::TearDown();
    }
    // The same pointer with its old pixel still in place means the block was neither replaced nor
    // cleared. oldblock must be taken after start(), just before the dialog runs.
    void expectuntouched(uint8_t* oldblock) {
        EXPECT_EQ(cdata, oldblock);
        EXPECT_EQ(cframes, 10);
        EXPECT_EQ(cwidth, 16);
        EXPECT_EQ(cheight, 32);
        EXPECT_EQ(chotx, -5);
        EXPECT_EQ(cdata[5], framepix(0, 5, 0));
    }
    chrtemplt saved;
};

TEST_F(NewChr, TypedValuesAreClampedToTheirRange) {
    struct Case {
        int field;
        const char* typed;
        int want;
    } cases[] = {
        {0, "0", 1}, {0, "-5", 1},       {0, "5000", 1024}, {0, "12345", 1024}, {1, "600", 500},
        {1, "x", 1}, {2, "0", 1},        {2, "999", 500},   {3, "-1234", -123}, {4, "12345", 1234},
        {5, "-", 0}, {6, "99999", 9999}, {6, "-999", -999},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("field ") + std::to_string(c.field) + " typed " + c.typed);
        start(1, 16, 32, 10);
        feed(edit(kAt[c.field][0], kAt[c.field][1], c.typed) + "key enter\n");
        run(gpnewchr);
        EXPECT_EQ(*kGlobal[c.field], c.want);
        for (int i = 0; i < 7; ++i)
            if (i != c.field) {
                EXPECT_EQ(*kGlobal[i], kTemplate[i]) << "global " << i;
            }
        EXPECT_EQ(cfrmsize, cwidth * cheight);
        EXPECT_EQ(cdtused, cframes * cfrmsize);
    }
}

// A click opens the field of its box only inside the box's border, and
// never in the 3-pixel gaps between the boxes of a column.
TEST_F(NewChr, ClickRegionsOfTheValueBoxes) {
    // The points lie in pairs on both sides of an edge. The first box accepts x 55 to 97 and y 13
    // to 21, and the one below it starts at y 25.
    struct Case {
        int mx, my, field;  // -1: nothing opens
    } cases[] = {
        {55, 13, 0},   {54, 13, -1}, {97, 21, 0},   {98, 13, -1},  {60, 12, -1},  {60, 22, -1}, {60, 24, -1},
        {60, 25, 1},   {60, 33, 1},  {60, 34, -1},  {60, 45, 2},   {60, 46, -1},  {60, 48, -1}, {167, 13, 3},
        {166, 13, -1}, {209, 57, 6}, {210, 57, -1}, {200, 58, -1}, {200, 47, -1}, {200, 49, 6},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("click at (" + std::to_string(c.mx) + ", " + std::to_string(c.my) + ")");
        start(1, 16, 32, 10);
        // When nothing opens, the first Enter builds the character from
        // the template and the rest of the script is left unread.
        feed(edit(c.mx, c.my, "7") + "key enter\n");
        run(gpnewchr);
        // 7 is not a template value, so it can only come from typing into the opened field.
        for (int i = 0; i < 7; ++i) EXPECT_EQ(*kGlobal[i], i == c.field ? 7 : kTemplate[i]) << "global " << i;
    }
}

TEST_F(NewChr, ButtonsTypeToggleAndKeys) {
    // The last key is chosen to betray a wrong hit. After a click on Cancel comes Enter, which
    // would build a character if the click had missed; after a click on Okay's border comes Esc,
    // which must be read and leave the old character. built tells which way the dialog ended,
    // allread whether the last key was needed.
    struct Case {
        const char* script;  // relative clicks are given absolute here
        bool built, k1, allread;
    } cases[] = {
        {"click 187 129\nkey esc\n", true, false, false},     // Okay (137, 69)
        {"click 186 129\nkey esc\n", false, false, true},     // its border
        {"click 226 137\nkey esc\n", false, false, true},     // mx 176 is outside Okay
        {"click 229 129\nkey enter\n", false, false, false},  // Cancel (179, 69)
        {"click 267 137\nkey enter\n", false, false, false},  // Cancel (217, 77)
        {"click 268 137\nkey esc\n", false, false, true},     // mx 218
        {"click 228 129\nkey esc\n", false, false, true},     // mx 178
        {"key esc\nkey enter\n", false, false, false},
        {"key a\nkey f1\nkey enter\n", true, false, true},                 // other keys ignored
        {"click 105 109\nkey enter\n", true, true, true},                  // type (55, 49)
        {"click 104 109\nkey enter\n", true, false, true},                 // mx 54
        {"click 147 117\nclick 147 117\nkey enter\n", true, false, true},  // twice
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.script);
        fresh();
        uint8_t* old = cdata;
        feed(c.script);
        run(gpnewchr);
        EXPECT_EQ(allread(), c.allread);
        if (!c.built) {
            expectuntouched(old);
            continue;
        }
        EXPECT_EQ(cframes, 12);
        // The width tells the types apart: K1 forces 16, while K2 takes the template's 20. The 12
        // frames fit both.
        EXPECT_EQ(cwidth, c.k1 ? 16 : 20);
        EXPECT_EQ(chrtype, 0) << "the type chooses the template only";
    }
}

TEST_F(NewChr, K1TypeTakesItsFixedValuesAndScripts) {
    // K1 lowers the frame count to 30 but doesn't raise it, so 100 becomes 30 and 20 stays. The
    // typed width 50 and hotspot 7 must give way to the fixed values.
    for (int frames : {100, 20}) {
        SCOPED_TRACE(frames);
        start(1, 40, 40, 10);
        feed(edit(70, 17, std::to_string(frames)) + edit(70, 29, "50") + edit(180, 17, "7") +
             "click 105 109\n"
             "click 187 129\n");
        run(gpnewchr);
        EXPECT_EQ(cframes, frames > 30 ? 30 : frames);
        EXPECT_EQ(cwidth, 16);
        EXPECT_EQ(cheight, 32);
        EXPECT_EQ(chotx, 0);
        EXPECT_EQ(choty, 16);
        EXPECT_EQ(chotw, 16);
        EXPECT_EQ(choth, 16);
        EXPECT_EQ(cfleft, 15);
        EXPECT_EQ(cfright, 10);
        EXPECT_EQ(cfup, 5);
        EXPECT_EQ(cfdown, 0);
        for (int s = 0; s < 8; ++s) {
            // The first four scripts have 16 operations and the other four have 2, F and W in
            // turn, with 255 closing the list. The quantities are compared for all 16 places, even
            // past the end of a short list.
            int n = s < 4 ? 16 : 2;
            for (int i = 0; i < n; ++i) EXPECT_EQ(scrops[s].list[i], i % 2 ? 'W' : 'F') << s << " " << i;
            EXPECT_EQ(scrops[s].list[n], 255) << s;
            for (int i = 0; i < 16; ++i) EXPECT_EQ(squant[s].quan[i], k1ccnum[s][i]) << s << " " << i;
        }
        EXPECT_EQ(chrtype, 0);
        EXPECT_EQ(edframe, 0);
        // The preview starts again on the Left script, at its first frame.
        EXPECT_EQ(anion, 1);
        EXPECT_EQ(anistr, 0);
        EXPECT_EQ(anifrm, k1ccnum[0][0]);
        EXPECT_EQ(anifrm, 16);
        for (int i = 0; i < cfrmsize; ++i) ASSERT_EQ(undo[i], 0);
    }
}

TEST_F(NewChr, NewK2CharacterHasEmptyScriptsAndKeepsTheIdleFrames) {
    // Leaves a short script in all eight slots, so the test fails if building a K2 character
    // doesn't clear them.
    for (int s = 0; s < 8; ++s) {
        scrops[s].list[0] = 'F';
        scrops[s].list[1] = 'W';
        scrops[s].list[2] = 255;
        squant[s].quan[0] = 3;
    }
    feed("key enter\n");
    run(gpnewchr);
    for (int s = 0; s < 8; ++s) {
        EXPECT_EQ(scrops[s].list[0], 255);
        EXPECT_EQ(squant[s].quan[0], 0);
    }
    EXPECT_EQ(anion, 0);
    EXPECT_EQ(cfleft, 1);
    EXPECT_EQ(cfright, 2);
    EXPECT_EQ(cfup, 3);
    EXPECT_EQ(cfdown, 4);
    // Covers the spare frame after the last one as well: 13 * 480 = 6240 bytes must be 0.
    for (int i = 0; i < (cframes + 1) * cfrmsize; ++i) ASSERT_EQ(cdata[i], 0) << i;
}

TEST_F(NewChr, TwentyMegabytesIsTheLimit) {
    // A frame of 500 x 500 is 250,000 bytes, so 84 frames make 21,000,000 and 83 make 20,750,000.
    // 20 * 1024 * 1024 = 20,971,520 lies between them. The a answers the message, after which the
    // dialog ends without asking for new values.
    chrtdef = {84, 500, 500, 0, 0, 0, 0};
    uint8_t* old = cdata;
    feed("key enter\nkey a\n");
    run(gpnewchr);
    EXPECT_TRUE(allread());
    expectuntouched(old);
    screenfix::Shot s = shot();
    EXPECT_TRUE(textshown(s, 10, 10, "Sorry, your intended CHR would take up far too", TEXT));
    EXPECT_TRUE(textshown(s, 10, 20, "much memory. Please reduce your dimenstions or", TEXT));
    EXPECT_TRUE(textshown(s, 10, 30, "frames and try again. Press a key...", TEXT));

    start(1, 16, 32, 10);
    chrtdef = {83, 500, 500, 0, 0, 0, 0};
    feed("key enter\n");
    run(gpnewchr);
    EXPECT_EQ(cframes, 83);
    EXPECT_EQ(cwidth, 500);
    EXPECT_EQ(cheight, 500);
    EXPECT_EQ(cdtused, 20750000);
}

TEST_F(NewChr, ClipboardKeptForTheSameSizeOnly) {
    struct Case {
        int w, h;
        bool kept;
    } cases[] = {{16, 32, true}, {17, 32, false}, {16, 31, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h));
        start(1, 16, 32, 10);
        chrtdef = {5, c.h, c.w, 0, 0, 0, 0};
        // cfrmsize is still the old character's 512 here, so the whole clipboard frame is filled.
        std::memset(clipboard, 0x5A, size_t(cfrmsize));
        clipstats = 1;
        uint8_t* clip = clipboard;
        feed("key enter\n");
        run(gpnewchr);
        // One pixel more in width or one less in height is enough to drop the clipboard.
        EXPECT_EQ(clipstats, c.kept ? 1 : 0);
        if (c.kept) {
            EXPECT_EQ(clipboard, clip);
            for (int i = 0; i < cfrmsize; ++i) ASSERT_EQ(clipboard[i], 0x5A) << i;
        }
        // clipboard, tempchr and undo follow each other in one block, one frame each. The
        // distances must match the new frame size, whether or not the clipboard was kept.
        EXPECT_EQ(tempchr, clipboard + cfrmsize);
        EXPECT_EQ(undo, tempchr + cfrmsize);
        EXPECT_EQ(cfrmsize, c.w * c.h);
    }
}

TEST_F(NewChr, DialogLayout) {
    // The dialog opens with the type found in chrtype, so the box reads "K1 CHR". The fields still
    // show the template's 12 and 20: K1's fixed values are put in when the character is built, not
    // while the dialog is open.
    chrtype = 1;
    feed("move 5 5\nshot " + path("new.png") + "\nkey esc\n");
    run(gpnewchr);
    k2test::IndexedPng img = png(path("new.png"));
    screenfix::Shot s;
    s.p.width = img.width;
    s.p.height = img.height;
    s.p.index = img.index;
    screenfix::expectbox(s, TX, TY, TX + 220, TY + 80, screenfix::raisededges(kCols), "dialog");
    // The frame itself is not part of the button: a box from 136 to 176 takes clicks from 137 to
    // 175.
    screenfix::expectbox(s, TX + 136, TY + 68, TX + 176, TY + 78, screenfix::raisededges(kCols), "Okay");
    screenfix::expectbox(s, TX + 178, TY + 68, TX + 218, TY + 78, screenfix::raisededges(kCols), "Cancel");
    screenfix::expectbox(s, TX + 54, TY + 48, TX + 98, TY + 58, screenfix::sunkenedges(kCols), "type");
    screenfix::expectbox(s, TX + 166, TY + 48, TX + 210, TY + 58, screenfix::sunkenedges(kCols), "hot h");
    struct Text {
        int x, y;
        const char* s;
    } texts[] = {
        {2, 2, "Create New CHR"}, {12, 14, "Frames:"},    {12, 26, " Width:"},    {12, 38, "Height:"},
        {12, 50, "  Type:"},      {112, 14, "HotspotX:"}, {112, 26, "HotspotY:"}, {112, 38, "HotWidth:"},
        {106, 50, "HotHeight:"},  {138, 70, "Okay"},      {180, 70, "Cancel"},    {57, 51, "K1 CHR"},
        {57, 15, "12"},           {57, 27, "20"},         {169, 51, "4"},
    };
    for (const Text& t : texts) EXPECT_TRUE(textshown(s, TX + t.x, TY + t.y, t.s, TEXT)) << t.s;
}

}  // namespace
