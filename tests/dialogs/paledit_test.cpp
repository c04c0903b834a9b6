// "Colour N" in mode 1 (origin (100, 67)): the fields clamp to 0..63, the
// click regions are strict, Cancel and Esc put the colour back.
#include "cfg/palette.h"
#include "dialogs/k2cemod.h"
#include "support/dlgfix.h"

using namespace dlgfix;

namespace {

constexpr int TX = 100, TY = 67;

std::string at(int mx, int my) { return std::to_string(TX + mx) + " " + std::to_string(TY + my); }

// Field i (R, G, B) cleared and typed.
std::string edit(int i, const std::string& text) {
    std::string s = "click " + at(50, 19 + 12 * i) + "\n";
    for (int k = 0; k < 4; ++k) s += "key backspace\n";
    if (!text.empty()) s += "type " + text + "\n";
    return s + "key enter\n";
}

class Paledit : public DlgTest {
protected:
    uint8_t keptpal[768];
    void SetUp() override {
        DlgTest::SetUp();
        std::memcpy(keptpal, edpal, 768);
        std::memcpy(edpal, kavetpal, 768);
        start(1, 16, 32, 2);
        ecoll = 40;  // 38, 0, 0
    }
    void TearDown() override {
        std::memcpy(edpal, keptpal, 768);
        ecoll = 0;
        DlgTest::TearDown();
    }
};

TEST_F(Paledit, FieldsClampTo0To63) {
    struct Case {
        int field;
        const char* typed;
        int want;
    } const cases[] = {{0, "70", 63}, {1, "-5", 0}, {2, "12", 12}, {0, "", 0}, {1, "9999", 63}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.field) + " typed " + c.typed);
        std::memcpy(edpal, kavetpal, 768);
        feed(edit(c.field, c.typed) + "key enter\n");
        run(gppaledit);
        EXPECT_TRUE(allread());
        for (int i = 0; i < 3; ++i) EXPECT_EQ(edpal[120 + i], i == c.field ? c.want : kavetpal[120 + i]) << i;
        EXPECT_EQ(0, std::memcmp(edpal, kavetpal, 120));
        EXPECT_EQ(0, std::memcmp(edpal + 123, kavetpal + 123, 768 - 123));
    }
}

// Okay keeps, Cancel and Esc put back every field edited; a click on a
// field's border or beside the buttons does nothing.
TEST_F(Paledit, WaysOutAndStrictRegions) {
    struct Case {
        const char* what;
        std::string out;
        bool kept;
    } const cases[] = {
        {"Okay", "click " + at(28, 57) + "\n", true},
        {"Enter", "key enter\n", true},
        {"Cancel", "click " + at(92, 57) + "\n", false},
        {"Esc", "key esc\n", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::memcpy(edpal, kavetpal, 768);
        // The R field's top border (y 14), then the gap between the buttons.
        feed(edit(0, "5") + edit(2, "60") + "click " + at(50, 14) + "\nclick " + at(60, 57) + "\n" + c.out);
        run(gppaledit);
        EXPECT_TRUE(allread());
        EXPECT_EQ(edpal[120], c.kept ? 5 : 38);
        EXPECT_EQ(edpal[121], 0);
        EXPECT_EQ(edpal[122], c.kept ? 60 : 0);
    }
}

// The title names the colour; the fields show its values.
TEST_F(Paledit, ShowsTheColour) {
    feed("move 5 5\nshot " + path("p.png") + "\nkey esc\n");
    run(gppaledit);
    k2test::IndexedPng img = png(path("p.png"));
    struct Text {
        int x, y;
        const char* s;
    } texts[] = {
        {2, 2, "Colour 40"}, {20, 16, "R"}, {20, 28, "G"},    {20, 40, "B"},      {33, 17, "38"},
        {33, 29, "0"},       {33, 41, "0"}, {10, 54, "Okay"}, {74, 54, "Cancel"},
    };
    for (const Text& t : texts) EXPECT_TRUE(textshown(img, TX + t.x, TY + t.y, t.s, TEXT)) << t.s;
    EXPECT_EQ(img.at(TX + 96, TY + 30), 40) << "the swatch";
}

}  // namespace
