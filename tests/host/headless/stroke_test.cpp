// Scripted mouse events reach the editor one poll each: a press followed
// at once by a move still paints the pixel under the press.
#include "support/edrun.h"

using namespace edtest;

namespace {

TEST(ScriptedStroke, ThePressPaintsWhereItHappened) {
    struct Case {
        const char* name;
        std::string stroke;  // from cell (1, 1) to cell (4, 1)
    };
    const std::string a = "move " + cellpt(1, 1) + "\n", b = "move " + cellpt(4, 1) + "\n";
    const Case cases[] = {
        {"down then move", a + "down\n" + b + "up\n"},
        {"a wait before the press", a + "wait 2\ndown\n" + b + "up\n"},
        {"down, move, move", a + "down\n" + "move " + cellpt(3, 1) + "\n" + b + "up\n"},
        {"right button", a + "down right\n" + b + "up\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        run r;
        r.go("click " + palpt(50) + " left\nclick " + palpt(60) + " right\n" + c.stroke + "key f5\n" + kQuit);
        ASSERT_EQ(r.res.status, 0) << r.res.err;
        chrfile f = r.saved();
        const int want = std::string(c.name) == "right button" ? 60 : 50;
        EXPECT_EQ(f.at(0, 1, 1), want) << "the press";
        EXPECT_EQ(f.at(0, 4, 1), want) << "the end of the stroke";
        EXPECT_EQ(f.at(0, 2, 1), 0) << "a jump paints no cells between";
    }
}

}  // namespace
