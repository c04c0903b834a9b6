// The script host driving a real program: k2demo on the emulated PC.
#include <gtest/gtest.h>
#include "host/demo/demo.h"
#include "support/files.h"
#include "support/png.h"
#include "support/run.h"

namespace {

// The constructor runs the demo to its end, so a test first writes the whole script and afterwards
// looks at the exit status, the output and the pictures left in the directory.
struct DemoRun {
    k2test::TempDir dir;
    k2test::RunResult r;
    // Runs k2demo in a fresh directory on script, with the demo's arguments.
    DemoRun(const std::string& script, std::vector<std::string> args = {}) {
        EXPECT_TRUE(k2test::write_file(dir / "run.k2s", script));
        // The host's options go in front of the demo's own. The script's name is relative, which
        // works because the run starts in the temporary directory.
        args.insert(args.begin(), {"--headless", "run.k2s"});
        k2test::RunOptions o;
        o.cwd = dir.path();
        r = k2test::run(K2DEMO_BIN, args, o);
    }
    // An unreadable picture fails the test but still returns an image, so callers that go on to
    // index it should check its size first.
    k2test::IndexedPng shot(const std::string& name) {
        k2test::IndexedPng img;
        std::string err;
        EXPECT_TRUE(k2test::read_indexed_png(dir / name, img, &err)) << err;
        return img;
    }
};

// Widens a 6-bit DAC value so that both ends of the range are kept: 0 stays 0, 36 becomes 144 + 2
// = 146 and 63 becomes 252 + 3 = 255.
uint8_t to8(int v) { return uint8_t(4 * v + v / 16); }

}  // namespace

TEST(Demo, EveryModeScansOutAtItsSizeInTheDacColours) {
    struct Case {
        const char* opt;
        int w, h;
    };
    // The capitals in -VMODEX also check that the demo ignores case.
    const Case cases[] = {{"-v13h", 320, 200}, {"-VMODEX", 320, 240}, {"-vvesa", 640, 480}};
    for (const Case& c : cases) {
        DemoRun run("shot s.png\nkey esc\n", {c.opt});
        EXPECT_EQ(run.r.status, 0) << c.opt << run.r.err;
        k2test::IndexedPng img = run.shot("s.png");
        ASSERT_EQ(img.width, c.w) << c.opt;
        ASSERT_EQ(img.height, c.h) << c.opt;
        EXPECT_EQ(img.at(c.w / 4, c.h / 4), 3) << c.opt;  // the box's corners
        EXPECT_EQ(img.at(c.w / 2, c.h / 2), 3) << c.opt;
        // Both corners belong to the box: at 320 x 200 it runs from (80, 50) to (160, 100), so 161
        // is the first column outside.
        EXPECT_EQ(img.at(c.w / 2 + 1, c.h / 2), 0) << c.opt;  // just outside
        EXPECT_EQ(img.at(c.w / 4 - 1, c.h / 4), 0) << c.opt;
        EXPECT_EQ(img.at(0, c.h - 1), 2) << c.opt;  // bottom row
        EXPECT_EQ(img.at(c.w - 1, 2), 4) << c.opt;  // right column
        ASSERT_EQ(img.entries(), 256);
        for (int i : {1, 3, 100, 255}) {
            int r, g, b;
            demo_colour(i, r, g, b);
            EXPECT_EQ(img.palette[3 * i], to8(r)) << i;
            EXPECT_EQ(img.palette[3 * i + 1], to8(g)) << i;
            EXPECT_EQ(img.palette[3 * i + 2], to8(b)) << i;
        }
    }
}

TEST(Demo, KeysArriveAsConsoleCodes) {
    DemoRun run(
        "type Ab\nkey up\nkey f1\nhold ctrl on\nkey c\nhold ctrl off\n"
        "hold alt on\nkey x\nhold alt off\nkey enter\nkey backspace\nshot k.png\nkey esc\n");
    EXPECT_EQ(run.r.status, 0) << run.r.err;
    k2test::IndexedPng img = run.shot("k.png");
    // Up, F1 and Alt+X take two pixels each, a 0 and then the scan code, while Ctrl+C is the
    // single code 3. The shot comes before Esc, so 27 is not in the row.
    const std::vector<int> want = {'A', 'b', 0, 72, 0, 59, 3, 0, 45, 13, 8};
    for (size_t i = 0; i < want.size(); ++i) EXPECT_EQ(img.at(int(i), 0), want[i]) << i;
}

TEST(Demo, ClicksLandOnTheirPixelInEveryMode) {
    struct Case {
        const char* opt;
        int x, y;
    };
    // These pixels are on the bottom row, two of them in the corner, where the demo has already
    // drawn in colour 2 or 4. Finding 17 there shows that the click was painted over it.
    const Case cases[] = {{"-v13h", 319, 199}, {"-vmodex", 318, 239}, {"-vvesa", 639, 479}};
    for (const Case& c : cases) {
        std::string s = "click 10 20\nclick 30 40 right\nmove 50 60\ndown both\nup\n";
        s += "click " + std::to_string(c.x) + " " + std::to_string(c.y) + "\nshot c.png\nkey esc\n";
        DemoRun run(s, {c.opt});
        EXPECT_EQ(run.r.status, 0) << c.opt << run.r.err;
        k2test::IndexedPng img = run.shot("c.png");
        EXPECT_EQ(img.at(10, 20), 17) << c.opt;
        EXPECT_EQ(img.at(30, 40), 18) << c.opt;
        // Both buttons go down together, so the colour is 16 + 1 + 2.
        EXPECT_EQ(img.at(50, 60), 19) << c.opt;
        EXPECT_EQ(img.at(c.x, c.y), 17) << c.opt;
    }
}

TEST(Demo, WaitMovesTheClockAndHoldTheShiftFlags) {
    DemoRun run("shot t0.png\nwait 300\nhold lshift on\nhold ctrl on\nshot t1.png\nkey esc\n");
    EXPECT_EQ(run.r.status, 0) << run.r.err;
    k2test::IndexedPng a = run.shot("t0.png"), b = run.shot("t1.png");
    EXPECT_EQ(a.at(1, 1), 0);
    EXPECT_EQ(a.at(0, 1), 0);
    // The match is exact: the clock has to follow the script's wait, not the time the run really
    // takes.
    EXPECT_EQ(b.at(1, 1), 300 & 0xFF);
    EXPECT_EQ(b.at(2, 1), 300 >> 8);
    // Left Shift is bit 1 and Ctrl bit 2 of the PC's shift-flag byte, 2 + 4 = 6.
    EXPECT_EQ(b.at(0, 1), 0x06);
}

TEST(Demo, ScriptUsedUpEndsWith124) {
    // Without Esc the demo would keep polling, so it is the host that must end the run when the
    // script is used up.
    DemoRun run("key a\n");
    EXPECT_EQ(run.r.status, 124);
    EXPECT_EQ(run.r.err, "k2chr: input script ended\n");
}

TEST(Demo, MalformedScriptStopsBeforeAnything) {
    // The error is on the third line, yet the shot on the first must not be taken: the script is
    // checked as a whole before the demo starts.
    DemoRun run("shot early.png\nkey a\nclick 1\n");
    EXPECT_EQ(run.r.status, 2);
    EXPECT_EQ(run.r.err, "run.k2s:3: usage: click X Y [left|right|both]\n");
    EXPECT_EQ(run.r.out, "");
    EXPECT_FALSE(k2test::file_exists(run.dir / "early.png"));
}

TEST(Demo, NoMouseDriverAndNoDirectAccess) {
    DemoRun nomouse("nomouse\nkey esc\n");
    // Status 1 is the demo's own return value, so this run gets through demo_main's mouse check,
    // while the next one ends with 105.
    EXPECT_EQ(nomouse.r.status, 1);
    EXPECT_EQ(nomouse.r.out, "Sorry, the mouse could not be found.\n");
    DemoRun nonear("nonearptr\nkey esc\n", {"-vvesa"});
    EXPECT_EQ(nonear.r.status, 105);
    // Both streams are joined, so the text is fixed but not the stream it is written to.
    EXPECT_EQ(nonear.r.out + nonear.r.err, "Near pointers were not enabled. Exiting.\n");
}

TEST(Demo, HelpVersionAndBadHostOptions) {
    k2test::RunResult help = k2test::run(K2DEMO_BIN, {"--help"});
    EXPECT_EQ(help.status, 0);
    EXPECT_NE(help.out.find("--headless SCRIPT"), std::string::npos);
    k2test::RunResult version = k2test::run(K2DEMO_BIN, {"--version"});
    EXPECT_EQ(version.status, 0);
    // rfind with position 0 tests for a prefix, leaving the rest of the line free to change.
    EXPECT_EQ(version.out.rfind("k2chr ", 0), 0u) << version.out;
    k2test::RunResult bad = k2test::run(K2DEMO_BIN, {"--nope"});
    EXPECT_EQ(bad.status, 2);
    EXPECT_EQ(bad.err.rfind("k2chr: unknown host option --nope\n", 0), 0u) << bad.err;
    k2test::RunResult missing = k2test::run(K2DEMO_BIN, {"--headless", "/nonexistent.k2s"});
    EXPECT_EQ(missing.status, 2);
    EXPECT_EQ(missing.err, "k2chr: cannot read script /nonexistent.k2s\n");
}
