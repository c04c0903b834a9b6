// The waits that tell the host when they are next due: on the script host,
// whose clock jumps to that moment, every shot is the same, byte for byte,
// as on a host that takes no hint and lets the clock pass poll by poll.
#include <algorithm>
#include <functional>
#include <vector>

#include "app/clock/ctimer.h"
#include "dialogs/k2cemod.h"
#include "editor/editor.h"
#include "support/dlgfix.h"

using namespace dlgfix;

namespace {

// Script 0 becomes ops (a string of F and W) with the given quantities.
void setscript(const std::string& ops, const std::vector<int>& q) {
    for (size_t i = 0; i < ops.size(); ++i) {
        scrops[0].list[i] = uint8_t(ops[i]);
        squant[0].quan[i] = uint16_t(q[i]);
    }
    scrops[0].list[ops.size()] = 255;
}

// hinted: the script host as it is, counting the hints that moved its
// clock on by more than a unit; otherwise every hint is dropped.
class Host : public headless::ScriptHost {
public:
    Host(headless::Script s, bool hinted)
        : ScriptHost(std::move(s), host::pc_machine(), [](int st, const std::string& m) { throw Stopped(st, m); }),
          hinted_(hinted) {}
    void idle(uint64_t until) override {
        if (!hinted_) return;
        const uint64_t before = clock();
        ScriptHost::idle(until);
        if (clock() > before + kUnit) landed.push_back(clock() / kUnit);
    }
    std::vector<uint64_t> landed;  // where the clock jumped to, in units

private:
    bool hinted_;
};

// Runs `dialog` on the script twice, hinted and not; each run's shot NAME
// is written as h-NAME and u-NAME. Returns where the hinted run's clock
// jumped to.
class Hints : public DlgTest {
protected:
    std::vector<uint64_t> both(const std::function<void()>& setup, const std::function<void()>& dialog,
                               const std::string& script, const std::vector<std::string>& shots) {
        std::vector<uint64_t> jumps;
        for (bool hinted : {true, false}) {
            SCOPED_TRACE(hinted ? "hinted" : "unhinted");
            setup();
            std::string text = script;
            for (size_t p = text.find('@'); p != std::string::npos; p = text.find('@', p))
                text.replace(p, 1, path(hinted ? "h-" : "u-"));
            pc::set_host(nullptr);
            mseinit();
            headless::Script sc;
            std::string err;
            EXPECT_TRUE(headless::parse_script(text, "test", sc, err)) << err;
            auto h = std::make_unique<Host>(std::move(sc), hinted);
            Host* hp = h.get();
            host = std::move(h);
            pc::set_host(host.get());
            initctimer();
            run(dialog);
            EXPECT_TRUE(allread());
            if (hinted) jumps = hp->landed;
            end.push_back(std::vector<uint8_t>(pc::dac_entries(), pc::dac_entries() + 768));
            end.back().push_back(uint8_t(aniprt));
            end.back().push_back(uint8_t(anifrm));
        }
        for (const std::string& s : shots) {
            std::vector<uint8_t> h = k2test::read_bytes(path("h-" + s)), u = k2test::read_bytes(path("u-" + s));
            EXPECT_FALSE(h.empty()) << s;
            EXPECT_TRUE(h == u) << s << " differs";
        }
        EXPECT_EQ(end[0], end[1]) << "the palette and the preview's place at the end";
        return jumps;
    }

    // `n` shots one unit apart, named PREFIX0.png on; appended to `shots`.
    static std::string everyunit(const std::string& prefix, int n, std::vector<std::string>& shots) {
        std::string s;
        for (int i = 0; i < n; ++i) {
            shots.push_back(prefix + std::to_string(i) + ".png");
            s += "wait 1\nshot @" + shots.back() + "\n";
        }
        return s;
    }

    std::vector<std::vector<uint8_t>> end;
};

// Palette steps every six units, a new picture after fifteen seconds.
TEST_F(Hints, ScreenSaver) {
    std::vector<std::string> shots;
    std::string s = "move 150 100\nwait 3\n" + everyunit("a", 40, shots) + "wait 1400\n" + everyunit("b", 100, shots) +
                    "wait 997\n" + everyunit("c", 12, shots) + "move 160 100\n";
    EXPECT_GT(both([this] { start(1, 16, 32, 3); }, k2cescreensaver, s, shots).size(), 300u)
        << "the saver's steps are hinted";
}

// The preview of the script editor: frames and waits of lengths that
// leave each remainder by the loop's turn, two frames in a row, a wait of
// 0 after them.
TEST_F(Hints, ScriptEditorPreview) {
    auto setup = [this] {
        start(1, 16, 16, 4);
        anistr = 0;
        setscript("FWFWFFWWFWFW", {0, 37, 1, 38, 2, 3, 0, 39, 1, 100, 2, 5});
    };
    std::vector<std::string> shots;
    std::string s = "move 300 190\n" + everyunit("a", 200, shots) + "wait 613\n" + everyunit("b", 160, shots) +
                    "move 250 150\n" + everyunit("c", 30, shots) + "key esc\n";
    EXPECT_GT(both(setup, scripted, s, shots).size(), 5u) << "the preview's waits are hinted";
}

// The editor's own loop: its preview and the screen saver after a minute.
TEST_F(Hints, EditorLoop) {
    auto setup = [this] {
        start(1, 16, 32, 3);
        std::snprintf(cfname, sizeof cfname, "%s", path("H.CHR").c_str());
        cfront = cfname;
        setscript("FWFW", {0, 10, 1, 23});
        edcleanslate();
        previewreset();
    };
    std::vector<std::string> shots;
    std::string s = "move 250 160\n" + everyunit("a", 100, shots) + "wait 5950\n" + everyunit("b", 100, shots) +
                    "move 250 150\nwait 3\nkey esc\nkey y\n";
    EXPECT_GT(both(
                  setup, [] { chreditor(); }, s, shots)
                  .size(),
              100u);
}

// A scroll thumb held still, then dragged on: 99 x 10 at zoom 1, its thumb
// at (230, 194) after five steps right.
TEST_F(Hints, ThumbHeldStill) {
    auto setup = [this] {
        start(1, 99, 10, 2);
        std::snprintf(cfname, sizeof cfname, "%s", path("H.CHR").c_str());
        cfront = cfname;
        edcleanslate();
    };
    std::vector<std::string> shots{"a.png", "b.png"};
    std::string s =
        "key x\nkey right\nkey right\nkey right\nkey right\nkey right\nmove 230 194\ndown left\n"
        "wait 2000\nmove 260 194\nwait 10\nshot @a.png\nup\nwait 10\nshot @b.png\nkey esc\nkey y\n";
    std::vector<uint64_t> at = both(
        setup, [] { chreditor(); }, s, shots);
    EXPECT_TRUE(std::any_of(at.begin(), at.end(), [](uint64_t u) { return u > 100 && u <= 2000; }))
        << "the held thumb's wait is hinted";
}

}  // namespace
