// FRAMEOPS = ON: Del deletes the current frame, c duplicates it, "," and
// "." move it one place; scripts and idle frames keep their pictures.
#include "support/edrun.h"

using namespace edtest;

namespace {

std::string steps(int n, const char* key) {
    std::string s;
    for (int i = 0; i < n; i++) s += std::string("key ") + key + "\n";
    return s;
}

// Frame f filled with colour f + 1; two scripts and the idle frames name
// every frame.
chrfile fixture(int frames) {
    chrfile c = blank(16, 32, frames);
    for (int f = 0; f < frames; f++)
        for (int i = 0; i < 16 * 32; i++) c.px[size_t(f * 16 * 32 + i)] = uint8_t(f + 1);
    c.scripts[0] = "F0W5F1W6F2W7F3";
    c.scripts[1] = "F2W3W4F0";
    c.idle[0] = 3, c.idle[1] = 2, c.idle[2] = 1, c.idle[3] = 0;
    return c;
}

struct outcome {
    std::vector<int> colours;  // frame f's colour, frame after frame
    std::string s0, s1;
    int idle[4];
    int current;  // the frame a click after the command draws on
};

// Runs keys on a 4-frame fixture with the config, then a click in colour
// 40 at (0,0) and a save; checks what came out.
void check(const std::string& cfg, const std::string& keys, const outcome& want, int frames = 4) {
    run r;
    ASSERT_TRUE(k2test::write_file(r.dir / "k2chr.cfg", cfg));
    r.put("f.chr", fixture(frames));
    r.go(keys + "click " + palpt(40) + " left\nclick " + cellpt(0, 0) + " left\nkey f5\n" + kQuit, {"f.chr"});
    ASSERT_EQ(r.res.status, 0) << r.res.err;
    chrfile o = r.saved("f.chr");
    ASSERT_EQ(o.frames, int(want.colours.size()));
    for (int f = 0; f < o.frames; f++) {
        EXPECT_EQ(o.at(f, 0, 0), f == want.current ? 40 : want.colours[size_t(f)]) << "frame " << f;
        EXPECT_EQ(o.at(f, 15, 31), want.colours[size_t(f)]) << "frame " << f;
    }
    EXPECT_EQ(o.scripts[0], want.s0);
    EXPECT_EQ(o.scripts[1], want.s1);
    for (int i = 0; i < 4; i++) EXPECT_EQ(o.idle[i], want.idle[i]) << "idle " << i;
}

const std::string kOn = "FRAMEOPS = ON\n";

// Del on the first, a middle and the last frame, and on the only one.
TEST(FrameOps, DeleteRenumbersScriptsAndIdleFrames) {
    struct tcase {
        const char* what;
        std::string keys;
        outcome want;
        int frames;
    } const cases[] = {
        {"first", "key del\n", {{2, 3, 4}, "F0W6F1W7F2", "F1W3W4", {2, 1, 0, 0}, 0}, 4},
        {"middle", "key +\nkey del\n", {{1, 3, 4}, "F0W5F1W7F2", "F1W3W4F0", {2, 1, 1, 0}, 1}, 4},
        {"last", steps(3, "+") + "key del\n", {{1, 2, 3}, "F0W5F1W6F2W7", "F2W3W4F0", {2, 2, 1, 0}, 2}, 4},
        {"only", "key del\n", {{1}, "F0W5F1W6F2W7F3", "F2W3W4F0", {3, 2, 1, 0}, 0}, 1},
    };
    for (const tcase& t : cases) {
        SCOPED_TRACE(t.what);
        check(kOn, t.keys, t.want, t.frames);
    }
}

// c copies the current frame behind it; the frames and the idle frames
// behind it go up by one.
TEST(FrameOps, DuplicateCopiesBehind) {
    check(kOn, "key +\nkey c\n", {{1, 2, 2, 3, 4}, "F0W5F1W6F3W7F4", "F3W3W4F0", {4, 3, 1, 0}, 1});
    check(kOn, steps(3, "+") + "key C\n", {{1, 2, 3, 4, 4}, "F0W5F1W6F2W7F3", "F2W3W4F0", {3, 2, 1, 0}, 3});
}

// "," and "." exchange the current frame with its neighbour, which every
// step and idle frame follows; nothing happens at either end.
TEST(FrameOps, MovesKeepEveryAnimation) {
    check(kOn, "key .\n", {{2, 1, 3, 4}, "F1W5F0W6F2W7F3", "F2W3W4F1", {3, 2, 0, 1}, 1});
    check(kOn, steps(2, "+") + "key ,\nkey ,\n", {{3, 1, 2, 4}, "F1W5F2W6F0W7F3", "F0W3W4F1", {3, 0, 2, 1}, 0});
    check(kOn, "key ,\n" + steps(3, "+") + "key .\n", {{1, 2, 3, 4}, "F0W5F1W6F2W7F3", "F2W3W4F0", {3, 2, 1, 0}, 3});
}

// At 1024 frames c shows the box key a shows there, and adds nothing.
TEST(FrameOps, DuplicateStopsAt1024Frames) {
    run r;
    ASSERT_TRUE(k2test::write_file(r.dir / "k2chr.cfg", kOn));
    r.put("big.chr", blank(16, 32, 1024));
    r.go("move 250 160\nkey a\nwait 10\nshot a.png\nkey x\nkey c\nwait 10\nshot c.png\nkey x\nkey f5\n" +
             std::string(kQuit),
         {"big.chr"});
    ASSERT_EQ(r.res.status, 0) << r.res.err;
    EXPECT_EQ(r.shot("a.png").index, r.shot("c.png").index);
    EXPECT_EQ(r.saved("big.chr").frames, 1024);
}

// With UNDO each command is one change: all taken back, then all brought
// again.
TEST(FrameOps, UndoAndRedoEachCommand) {
    const std::string cfg = kOn + "UNDO = 20\n";
    // Del on frame 1 leaves 1 3 4, c makes 1 3 3 4, "." exchanges the two
    // copies (their steps and idle frames too) and the current frame is 2.
    const std::string keys = "key +\nkey del\nkey c\nkey .\n";
    const outcome after{{1, 3, 3, 4}, "F0W5F2W7F3", "F2W3W4F0", {3, 2, 2, 0}, 2};
    check(cfg, keys, after);
    check(cfg, keys + kUndoKeys + kUndoKeys + kUndoKeys, {{1, 2, 3, 4}, "F0W5F1W6F2W7F3", "F2W3W4F0", {3, 2, 1, 0}, 1});
    check(cfg, keys + kUndoKeys + kUndoKeys + kUndoKeys + kRedoKeys + kRedoKeys + kRedoKeys, after);
}

// Without the key none of them does anything, and the screen stays as it
// was.
TEST(FrameOps, OffWithoutTheKey) {
    run r;
    chrfile c = fixture(4);
    c.scripts[0] = "";  // no preview playing between the shots
    r.put("f.chr", c);
    r.go(
        "key +\nmove 250 160\nwait 10\nshot a.png\nkey del\nkey c\nkey C\nkey ,\nkey .\nwait 10\nshot b.png\nkey f5\n" +
            std::string(kQuit),
        {"f.chr"});
    ASSERT_EQ(r.res.status, 0) << r.res.err;
    EXPECT_EQ(r.shot("a.png").index, r.shot("b.png").index);
    chrfile o = r.saved("f.chr");
    EXPECT_EQ(o.px, c.px);
    EXPECT_EQ(o.scripts[1], c.scripts[1]);
    EXPECT_EQ(o.idle[0], 3);
}

}  // namespace
