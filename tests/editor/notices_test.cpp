// NOTICES = ON: "Saved" in the name box for a second after a save, a '*'
// behind the name while changes are unsaved, quitting at once when nothing
// is unsaved, and the reason of a failed save.
#include <algorithm>

#include "editor/editor.h"
#include "support/dlgfix.h"
#include "support/edrun.h"
#include "support/screenfix.h"

using namespace edtest;

namespace {

const std::string kOn = "NOTICES = on\n";

// The name box of a start with the character named name (a new one).
std::vector<uint8_t> boxnamed(const std::string& name) {
    run r;
    r.go(shotaway("n.png") + kQuit, {name});
    EXPECT_EQ(r.res.status, 0) << r.res.err;
    return namebox(r.shot("n.png"));
}

// Every save shows "Saved" (as a character named Saved would show its
// name), then the name again after a second.
TEST(Notices, SavedForASecondAfterEverySave) {
    const auto saved = boxnamed("Saved"), plain = boxnamed("h.chr");
    struct tcase {
        const char* what;
        std::string save;
        std::vector<std::string> args;
    } const cases[] = {
        {"F5", "key f5\n", {"h.chr"}},
        {"QSv", "click 40 30\n", {"h.chr"}},
        {"F6", "key f6\nkey enter\n", {"h.chr"}},
        {"Save", "click 68 30\nkey enter\n", {"h.chr"}},
        {"F5 at 640 x 480", "key f5\n", {"-vvesa", "h.chr"}},
    };
    for (const tcase& t : cases) {
        SCOPED_TRACE(t.what);
        run r;
        r.config(kOn);
        r.put("h.chr", blank(16, 32, 2));
        r.go("click " + cellpt(1, 1) + " right\n" + t.save + shotaway("s.png") + "wait 50\n" + shotaway("half.png") +
                 "wait 60\n" + shotaway("after.png") + kQuit,
             t.args);
        ASSERT_EQ(r.res.status, 0) << r.res.err;
        EXPECT_EQ(namebox(r.shot("s.png")), saved);
        EXPECT_EQ(namebox(r.shot("half.png")), saved);
        EXPECT_EQ(namebox(r.shot("after.png")), plain);
        chrfile o = r.saved("h.chr");
        EXPECT_EQ(std::count(o.px.begin(), o.px.end(), 255), 1) << "the click before the save";
    }
}

// What is a change (a '*' behind the name until the next save) and what is
// not. Each step is followed by a shot, a save and a second's wait.
TEST(Notices, StarWhileChangesAreUnsaved) {
    const auto star = boxnamed("h.chr*"), plain = boxnamed("h.chr");
    std::string backspaces;
    for (int i = 0; i < 11; i++) backspaces += "key backspace\n";
    struct step {
        const char* what;
        std::string keys;
        bool change;
    } const steps[] = {
        {"stroke", "click " + cellpt(1, 1) + " right\n", true},
        {"mirror", "key h\n", true},
        {"fill", "key d\nclick " + cellpt(5, 5) + " right\nkey d\n", true},
        {"samemirror", "key h\n", false},  // the filled frame mirrored is the same
        {"insert", "key a\n", true},
        {"delete", "key +\nkey del\n", true},
        {"hotspot", "key w\nclick " + cellpt(1, 1) + " left\nclick " + cellpt(2, 2) + " left\n", true},
        {"undo", "click 60 54\n", true},
        {"idleframe",
         "click 20 54\nclick " + std::to_string(60 + 60) + " " + std::to_string(45 + 30) +
             "\nkey 1\nkey enter\nkey enter\n",
         true},
        {"nochange", "key +\nkey -\nkey x\nkey z\nkey g\nkey g\nclick " + palpt(9) + " left\n", false},
        {"statsonly", "click 20 54\nkey enter\n", false},
        {"script", "click 40 104\nclick 20 35\nkey esc\n", true},  // the Scripts dialog: an F step
        {"scriptsonly", "click 40 104\nkey esc\n", false},
        {"loaded",
         "click " + cellpt(3, 3) + " right\nkey f4\nclick 80 67\n" + backspaces + "type h.chr\nkey enter\nkey enter\n",
         false},
    };
    std::string script;
    for (const step& s : steps) script += s.keys + shotaway(std::string(s.what) + ".png") + "key f5\nwait 110\n";
    run r;
    r.config(kOn + "FRAMEOPS = on\nHOTSPOT = on\n");
    r.put("h.chr", blank(16, 32, 2));
    r.go(shotaway("start.png") + script + kQuit, {"h.chr"});
    ASSERT_EQ(r.res.status, 0) << r.res.err;
    EXPECT_EQ(namebox(r.shot("start.png")), plain);
    for (const step& s : steps)
        EXPECT_EQ(namebox(r.shot(std::string(s.what) + ".png")), s.change ? star : plain) << s.what;
}

// Without the key the name box shows the name alone, whatever happens.
TEST(Notices, OffWithoutTheKey) {
    const auto plain = boxnamed("h.chr");
    run r;
    r.go("click " + cellpt(1, 1) + " right\n" + shotaway("changed.png") + "key f5\n" + shotaway("saved.png") + kQuit,
         {"h.chr"});
    ASSERT_EQ(r.res.status, 0) << r.res.err;
    EXPECT_EQ(namebox(r.shot("changed.png")), plain);
    EXPECT_EQ(namebox(r.shot("saved.png")), plain);
}

// A name too long for the box gives way to the '*'.
TEST(Notices, StarOnALongName) {
    run r;
    r.config(kOn);
    r.go("click " + cellpt(1, 1) + " right\n" + shotaway("s.png") + "key esc\nkey y\n", {"abcdefghijklmnop.chr"});
    ASSERT_EQ(r.res.status, 0) << r.res.err;
    EXPECT_EQ(namebox(r.shot("s.png")), boxnamed("abcdefghijkl*"));
}

// With nothing unsaved Esc, F10 and Close quit at once; with a change
// they ask as ever.
TEST(Notices, QuitAtOnceWhenNothingIsUnsaved) {
    for (const char* quit : {"key esc\n", "key f10\n", "click 20 5\n"}) {
        SCOPED_TRACE(quit);
        run r;
        r.config(kOn);
        r.go(std::string("key f5\n") + quit + shotaway("never.png"), {"h.chr"});
        EXPECT_EQ(r.res.status, 0) << r.res.err;
        EXPECT_EQ(r.res.out, kClosing);
        EXPECT_FALSE(k2test::file_exists(r.dir / "never.png"));

        // The question as it is without the key: the box (89,88)-(229,110).
        std::vector<uint8_t> box[2];
        for (int on = 0; on < 2; on++) {
            run c;
            c.config(on ? kOn : "");
            c.go("click " + cellpt(1, 1) + " right\n" + quit + shotaway("asked.png") + "key y\n", {"h.chr"});
            EXPECT_EQ(c.res.status, 0) << c.res.err;
            EXPECT_EQ(c.res.out, kClosing);
            auto a = c.shot("asked.png");
            for (int y = 88; y <= 110; y++)
                for (int x = 89; x <= 229; x++) box[on].push_back(a.at(x, y));
        }
        EXPECT_EQ(box[0], box[1]);
        EXPECT_EQ(box[0].size(), size_t(141 * 23));
    }
}

// A save that fails says why in a second line: here a folder that does
// not exist, "No such file or directory", as the box draws it.
TEST(Notices, AFailedSaveSaysWhy) {
    screenfix::startmode(1);
    guidrawb(10, 22, 309, 32, "No such file or directory");
    const auto want = screenfix::drawn();
    screenfix::stopmode();
    for (bool on : {false, true}) {
        SCOPED_TRACE(on);
        run r;
        if (on) r.config(kOn);
        r.go("key f5\nwait 2\nshot fail.png\nkey x\n" + std::string(kQuit), {"nowhere/h.chr"});
        EXPECT_EQ(r.res.status, 0) << r.res.err;
        auto p = r.shot("fail.png");
        int differ = 0;
        for (int y = 22; y <= 32; y++)
            for (int x = 10; x <= 309; x++) differ += p.at(x, y) != want.at(x, y);
        if (on)
            EXPECT_EQ(differ, 0);
        else
            EXPECT_GT(differ, 100) << "without the key there is one line only";
        EXPECT_NE(p.at(150, 15), p.at(150, 40)) << "the first line as ever";
    }
}

// The idle wait tells the host when the next thing is due, so that a window
// host sleeping till then ends "Saved" on time: after a save, a hint at most
// a second ahead; without the key none that near (only the screen saver's,
// a minute ahead).
class HintHost : public headless::ScriptHost {
public:
    using ScriptHost::ScriptHost;
    void idle(uint64_t until) override {
        const uint64_t now = ticks();
        if (until > now) nearest = std::min(nearest, until - now);
        ScriptHost::idle(until);
    }
    uint64_t nearest = UINT64_MAX;
};

class NoticeHint : public dlgfix::DlgTest {
protected:
    void TearDown() override {
        noticeson = 0;
        DlgTest::TearDown();
    }
};

TEST_F(NoticeHint, TheIdleWaitHintsTheEndOfSaved) {
    for (char on : {char(0), char(1)}) {
        SCOPED_TRACE(int(on));
        start(1, 16, 32, 1);
        std::snprintf(cfname, sizeof cfname, "%s", path("H.CHR").c_str());
        cfront = cfname;
        noticeson = on;
        edcleanslate();
        pc::set_host(nullptr);
        mseinit();
        headless::Script sc;
        std::string err;
        ASSERT_TRUE(headless::parse_script("key f5\nwait 150\nkey esc\nkey y\n", "test", sc, err)) << err;
        auto h = std::make_unique<HintHost>(std::move(sc), host::pc_machine(),
                                            [](int st, const std::string& m) { throw dlgfix::Stopped(st, m); });
        HintHost* hint = h.get();
        host = std::move(h);
        pc::set_host(host.get());
        run(chreditor);
        EXPECT_TRUE(k2test::file_exists(path("H.CHR")));
        if (on)
            EXPECT_LE(hint->nearest, 101 * headless::ScriptHost::kUnit);
        else
            EXPECT_GT(hint->nearest, 1000 * headless::ScriptHost::kUnit);
    }
}

}  // namespace
