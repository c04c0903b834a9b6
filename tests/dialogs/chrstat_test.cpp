// "CHR Statistics" in mode 1 (origin (60, 45)): clamps, the four-character
// limit, edits kept on every way out, strict click regions.
#include "dialogs/k2cemod.h"
#include "support/dlgfix.h"

using namespace dlgfix;

namespace {

// Drives the statistics dialog with scripted clicks and keys, then looks at the eight globals it
// edits. Positions are given relative to the dialog's corner, and at() turns them into screen
// positions for the script. kAt and kGlobal run in parallel, so one index picks both a box to
// click and the variable it must change. Whether the script was read to its end tells if an input
// closed the dialog early.
constexpr int TX = 60, TY = 45;

std::string at(int mx, int my) { return std::to_string(TX + mx) + " " + std::to_string(TY + my); }

std::string edit(int mx, int my, const std::string& text) {
    std::string s = "click " + at(mx, my) + "\n";
    // A value has at most four characters, so five backspaces empty any field. With no text the
    // field is confirmed empty, which must give 0.
    for (int i = 0; i < 5; ++i) s += "key backspace\n";
    if (!text.empty()) s += "type " + text + "\n";
    return s + "key enter\n";
}

// Centres of the value boxes and their globals, in the dialog's order.
const int kAt[8][2] = {{60, 30}, {60, 42}, {150, 30}, {150, 42}, {60, 69}, {60, 81}, {150, 69}, {150, 81}};
int* const kGlobal[8] = {&cfup, &cfdown, &cfleft, &cfright, &chotx, &choty, &chotw, &choth};

class ChrStat : public DlgTest {
protected:
    void SetUp() override {
        DlgTest::SetUp();
        fresh();
    }
    // Needed again before each case, since edits outlive the dialog. With 30 frames the highest
    // idle frame is 29. No case expects 3 in the edited field, so a missing edit shows up.
    void fresh() {
        start(1, 16, 32, 30);
        for (int i = 0; i < 8; ++i) *kGlobal[i] = 3;
    }
};

// The text is cut to four characters first and clamped afterwards: "12345" becomes 1234, which a
// hotspot keeps but an idle frame lowers to 29. The sign counts as a character, so "-1234" becomes
// -123.
TEST_F(ChrStat, TypedValuesAreClamped) {
    struct Case {
        int field;
        const char* typed;
        int want;
    } cases[] = {
        {0, "45", 29},       {0, "-3", 0},       {1, "29", 29},      {2, "30", 29},
        {3, "12345", 29},    {4, "12345", 1234}, {5, "-1234", -123}, {6, "10000", 1000},
        {7, "-99999", -999}, {4, "", 0},         {5, "9-9", 9},      {6, "-5", -5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.field) + " typed " + c.typed);
        fresh();
        feed(edit(kAt[c.field][0], kAt[c.field][1], c.typed) + "key enter\n");
        run(gpchrstat);
        EXPECT_TRUE(allread());
        for (int i = 0; i < 8; ++i) EXPECT_EQ(*kGlobal[i], i == c.field ? c.want : 3) << "global " << i;
    }
}

// Every way out keeps what was edited; there is no cancel.
TEST_F(ChrStat, EditsStayOnEveryWayOut) {
    for (const char* out : {"key esc\n", "key enter\n", "click 240 145\n"}) {
        SCOPED_TRACE(out);
        fresh();
        feed(edit(60, 30, "12") + edit(150, 81, "-40") + out);
        run(gpchrstat);
        EXPECT_TRUE(allread());
        EXPECT_EQ(cfup, 12);
        EXPECT_EQ(choth, -40);
    }
}

TEST_F(ChrStat, ClickRegions) {
    struct Case {
        const char* where;
        bool opens;
    } fields[] = {
        {"41 30", true}, {"40 30", false}, {"89 30", true}, {"90 30", false},
        {"60 26", true}, {"60 25", false}, {"60 34", true}, {"60 35", false},
    };
    for (const Case& c : fields) {
        SCOPED_TRACE(c.where);
        fresh();
        int mx = 0, my = 0;
        std::sscanf(c.where, "%d %d", &mx, &my);
        // Not opened: the digits are ignored and Enter closes the dialog.
        feed(edit(mx, my, "7") + "key esc\n");
        run(gpchrstat);
        EXPECT_EQ(cfup, c.opens ? 7 : 3);
    }
    // A click that closes leaves the Esc unread; one that misses lets Esc end the dialog. So
    // allread() must be the opposite of closes.
    struct Okay {
        int x, y;
        bool closes;
    } okay[] = {
        {230, 141, true},  {229, 141, false}, {255, 150, true}, {256, 150, false},
        {240, 140, false}, {240, 151, false}, {5, 5, false},    {61, 46, false},
    };
    for (const Okay& c : okay) {
        SCOPED_TRACE(std::to_string(c.x) + "," + std::to_string(c.y));
        fresh();
        feed("click " + std::to_string(c.x) + " " + std::to_string(c.y) + "\nkey esc\n");
        run(gpchrstat);
        EXPECT_EQ(allread(), !c.closes);
    }
}

TEST_F(ChrStat, OutOfRangeValueShownUntilEdited) {
    // 40 is past the last frame, 29. Opening and leaving the dialog must not clamp it, as clamping
    // belongs to editing a field.
    cfup = 40;
    feed("move 5 5\nshot " + path("stat.png") + "\nkey esc\n");
    run(gpchrstat);
    EXPECT_EQ(cfup, 40);
    k2test::IndexedPng img = png(path("stat.png"));
    struct Text {
        int x, y;
        const char* s;
    } texts[] = {
        {2, 2, "CHR Statistics"}, {6, 16, "Idle Frames"}, {6, 55, "Hotspot"}, {8, 27, "   Up"}, {8, 39, " Down"},
        {100, 27, " Left"},       {100, 39, "Right"},     {32, 66, "X"},      {32, 78, "Y"},    {100, 66, "Width"},
        {94, 78, "Height"},       {171, 98, "Okay"},      {43, 28, "40"},     {135, 40, "3"},
    };
    for (const Text& t : texts) EXPECT_TRUE(textshown(img, TX + t.x, TY + t.y, t.s, TEXT)) << t.s;
}

}  // namespace
