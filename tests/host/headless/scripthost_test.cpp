// The script host in-process: what reaches the machine, at which poll, and
// how the virtual clock and the end of the script behave.
#include <gtest/gtest.h>
#include <cstring>
#include "fake_sink.h"
#include "support/files.h"
#include "support/png.h"

using K = Delivered;
// Clock ticks in one unit of the script's wait command, so "wait 3" moves ticks() on by 3 * kUnit.
constexpr uint64_t kUnit = headless::ScriptHost::kUnit;

// The whole list of deliveries is compared, so an extra, missing or late event fails as well as a
// wrong one.
TEST(ScriptHost, EachEventAtItsOwnPoll) {
    Recorder rec;
    // click becomes three steps, which makes seven in all. The eighth poll has nothing left to
    // deliver.
    auto h = script_host("click 10 20 right\nkey a\nmove 319 199\ndown both\nup\n", rec);
    polls(*h, rec, 8);
    // The mouse column is doubled on its way to the machine and the row is not: x 10 arrives as 20
    // and x 319 as 638, while y stays 20 and 199. A button state carries the last position with
    // it.
    const std::vector<Delivered> want = {
        {K::Mouse, 1, 20, 20, 0},   {K::Mouse, 2, 20, 20, 2},   {K::Mouse, 3, 20, 20, 0},   {K::Key, 4, 'a', 0, 0},
        {K::Mouse, 5, 638, 199, 0}, {K::Mouse, 6, 638, 199, 3}, {K::Mouse, 7, 638, 199, 0},
    };
    EXPECT_EQ(rec.got, want);
    EXPECT_TRUE(h->used_up());
}

TEST(ScriptHost, NextEventWaitsUntilTheProgramTookTheLast) {
    Recorder rec;
    auto h = script_host("key a\nkey b\nkey c\n", rec);
    polls(*h, rec, 1);
    // While the machine reports input not yet taken, the script is held: polls 2 to 6 deliver
    // nothing, and 'b' comes at poll 7, the first with pending back at 0.
    rec.pending = 1;  // 'a' still queued
    polls(*h, rec, 5);
    ASSERT_EQ(rec.got.size(), 1u);
    rec.pending = 0;  // taken
    polls(*h, rec, 1);
    ASSERT_EQ(rec.got.size(), 2u);
    EXPECT_EQ(rec.got[1].poll, 7);
    // A program that never reads it does not hold the script up for ever.
    rec.pending = 1;
    // pending stays at 1 throughout, so 'c' can only come from the host giving up its wait, on the
    // last of these polls.
    polls(*h, rec, headless::ScriptHost::kGiveUpPolls);
    ASSERT_EQ(rec.got.size(), 3u);
    EXPECT_EQ(rec.got[2].poll, 7 + headless::ScriptHost::kGiveUpPolls);
}

TEST(ScriptHost, ButtonsAddUpUntilUp) {
    Recorder rec;
    auto h = script_host("move 1 2\ndown left\ndown right\nup\n", rec);
    polls(*h, rec, 4);
    ASSERT_EQ(rec.got.size(), 4u);
    // The second down adds its bit to the first, 1 | 2 = 3, and a single up clears both.
    EXPECT_EQ(rec.got[1].buttons, 1u);
    EXPECT_EQ(rec.got[2].buttons, 3u);
    EXPECT_EQ(rec.got[3].buttons, 0u);
}

TEST(ScriptHost, KeyCodesAndModifiers) {
    Recorder rec;
    auto h = script_host(
        "type Hi!\nkey enter\nkey up\nkey f12\n"
        "hold ctrl on\nkey c\nkey 1\nhold ctrl off\n"
        "hold alt on\nkey x\nhold alt off\n"
        "hold shift on\nhold rshift on\nhold lshift off\n",
        rec);
    // The script has 16 steps, so the later polls are idle. They must stay within the idle limit,
    // or the host would stop with an exception.
    polls(*h, rec, 40);
    std::vector<int> keys, flags;
    // Splits the deliveries into two lists and keeps the order within each. Anything that is not a
    // key counts as flags, which holds because this script has no mouse steps.
    for (const auto& d : rec.got) (d.kind == K::Key ? keys : flags).push_back(d.a);
    // Held modifiers change the codes: Ctrl turns 'c' into 3 but leaves '1' alone, and Alt turns
    // 'x' into the pair 0, 45. Keys without a character, such as up and f12, are also pairs that
    // start with 0.
    const std::vector<int> want_keys = {'H', 'i', '!', 13, 0, 72, 0, 134, 3, '1', 0, 45};
    // Each hold reports the full flag state, not just the change. Plain shift sets the left bit
    // 0x02, rshift makes it 0x03, and letting go of lshift leaves 0x01.
    const std::vector<int> want_flags = {0x04, 0x00, 0x08, 0x00, 0x02, 0x03, 0x01};
    EXPECT_EQ(keys, want_keys);
    EXPECT_EQ(flags, want_flags);
    // An extended key's two codes come in one poll: they are one key.
    EXPECT_EQ(rec.got[4].poll, rec.got[5].poll);
    // Entry 3 is enter, and entries 4 and 5 are the two codes of the up key, so a new key needs a
    // later poll.
    EXPECT_LT(rec.got[3].poll, rec.got[4].poll);
}

TEST(ScriptHost, TimeStandsStillExceptDuringWait) {
    Recorder rec;
    auto h = script_host("key a\nwait 3\nkey b\n", rec);
    EXPECT_EQ(h->ticks(), 0u);
    polls(*h, rec, 1);  // key a
    EXPECT_EQ(h->ticks(), 0u);
    polls(*h, rec, 1);
    EXPECT_EQ(h->ticks(), kUnit);  // one unit per poll
    // These are the second and third polls of the wait. The poll that ends it delivers no event,
    // so 'b' has to wait for poll 5: one for 'a', three for the wait, then 'b'.
    polls(*h, rec, 2);
    EXPECT_EQ(h->ticks(), 3 * kUnit);
    ASSERT_EQ(rec.got.size(), 1u);  // no input change during the wait
    polls(*h, rec, 1);
    ASSERT_EQ(rec.got.size(), 2u);
    EXPECT_EQ(rec.got[1].a, 'b');
    EXPECT_EQ(rec.got[1].poll, 5);
    // With the script used up, idle polls don't move the clock.
    polls(*h, rec, 100);
    EXPECT_EQ(h->ticks(), 3 * kUnit);
}

// ticks() itself has to move the clock after enough reads without a poll, or a delay loop that
// never polls would hang.
TEST(ScriptHost, ClockOnlyLoopSeesTimePass) {
    Recorder rec;
    auto h = script_host("wait 2\nkey z\n", rec);
    // A loop that reads only the clock, as a delay does, sees every unit
    // and uses up the wait.
    uint64_t last = 0;
    int reads = 0;
    while (h->ticks() < 2 * kUnit) {
        uint64_t t = h->ticks();
        // The clock may stand still or move by one unit between passes, but a jump of two would
        // make a delay loop miss a unit.
        EXPECT_TRUE(t == last || t == last + kUnit);
        last = t;
        // Fails the test instead of looping for ever if the clock never moves. A pass reads the
        // clock twice, in the condition and in the body, so the bound is generous for a wait of
        // two units.
        ASSERT_LT(++reads, 10 * headless::ScriptHost::kClockOnlyReads);
    }
    // The reads above used up the wait, so the first poll already delivers the key.
    polls(*h, rec, 1);
    ASSERT_EQ(rec.got.size(), 1u);
    EXPECT_EQ(rec.got[0].a, 'z');
}

TEST(ScriptHost, WaitKeyDeliversTheNextKey) {
    Recorder rec;
    // The shot needs a picture, because a width of 0 counts as text mode and would stop the
    // script.
    rec.picture.width = 2;
    rec.picture.height = 1;
    rec.picture.index = {1, 2};
    k2test::TempDir dir;
    auto h2 = script_host("move 5 5\nwait 7\nshot " + (dir / "s.png") + "\nkey q\nkey w\n", rec);
    // One call works through every step up to and including the next key: it delivers the move,
    // runs the clock on by the 7 units and writes the shot, then returns at 'q' and leaves 'w' for
    // the next call.
    h2->wait_key();
    ASSERT_EQ(rec.got.size(), 2u);
    EXPECT_EQ(rec.got[0].kind, K::Mouse);
    EXPECT_EQ(rec.got[1].a, 'q');
    EXPECT_EQ(h2->ticks(), 7 * kUnit);
    EXPECT_TRUE(k2test::file_exists(dir / "s.png"));
    h2->wait_key();
    EXPECT_EQ(rec.got.back().a, 'w');
    try {
        // With no key left to wait for, the call has to end the run. The exit callback throws
        // Stopped here, so control never reaches FAIL.
        h2->wait_key();
        FAIL() << "wait_key returned with the script used up";
    } catch (const Stopped& s) {
        EXPECT_EQ(s.status, 124);
        EXPECT_STREQ(s.what(), "k2chr: input script ended");
    }
}

TEST(ScriptHost, EndsAfterManyIdlePolls) {
    Recorder rec;
    auto h = script_host("key a\n", rec);
    // The first poll delivers the key and the others are idle. Exactly kIdlePolls of them are
    // allowed, and the next one stops the run.
    polls(*h, rec, 1 + headless::ScriptHost::kIdlePolls);  // still going
    try {
        polls(*h, rec, 1);
        FAIL() << "polling went on with the script used up";
    } catch (const Stopped& s) {
        EXPECT_EQ(s.status, 124);
        EXPECT_STREQ(s.what(), "k2chr: input script ended");
    }
}

TEST(ScriptHost, NomouseAndNonearptrAtStart) {
    Recorder rec;
    auto h = script_host("nomouse\n", rec);
    // No poll has been made yet, so the setting must reach the machine while the host is being
    // built. The second script checks that each setting leaves the other alone.
    EXPECT_FALSE(rec.mouse_present);
    EXPECT_TRUE(rec.nearptr_allowed);
    Recorder rec2;
    auto h2 = script_host("nonearptr\nkey a\n", rec2);
    EXPECT_TRUE(rec2.mouse_present);
    EXPECT_FALSE(rec2.nearptr_allowed);
}

TEST(ScriptHost, ShotIsIndexedPngWithTheDacPalette) {
    k2test::TempDir dir;
    Recorder rec;
    rec.picture.width = 3;
    rec.picture.height = 2;
    rec.picture.index = {0, 1, 2, 255, 7, 0};
    const uint8_t entries[][3] = {{0, 0, 0}, {63, 32, 1}, {16, 15, 47}};
    std::memcpy(rec.picture.dac, entries, sizeof entries);
    // Red of the last colour, to show that the palette is written to its end.
    rec.picture.dac[3 * 255] = 63;
    auto h = script_host("key a\nshot " + (dir / "p.png") + "\nkey b\n", rec);
    // The shot waits until the program has polled kSettlePolls times since
    // the key, and holds back what follows it.
    polls(*h, rec, headless::ScriptHost::kSettlePolls);
    EXPECT_FALSE(k2test::file_exists(dir / "p.png"));
    ASSERT_EQ(rec.got.size(), 1u);
    // The poll that takes the shot also delivers the step after it, so 'b' arrives at poll 1 +
    // kSettlePolls.
    polls(*h, rec, 1);
    ASSERT_EQ(rec.got.size(), 2u);
    EXPECT_EQ(rec.got[1].poll, 1 + headless::ScriptHost::kSettlePolls);
    k2test::IndexedPng img;
    std::string err;
    ASSERT_TRUE(k2test::read_indexed_png(dir / "p.png", img, &err)) << err;
    EXPECT_EQ(img.width, 3);
    EXPECT_EQ(img.height, 2);
    EXPECT_EQ(img.index, rec.picture.index);
    ASSERT_EQ(img.entries(), 256);
    // The 6-bit DAC values are widened to 8 bits by repeating their top two bits at the bottom, v
    // << 2 | v >> 4: 63 gives 255, 32 gives 130, 1 gives 4 and 15 gives 60.
    const std::vector<uint8_t> want = {0, 0, 0, 255, 130, 4, 65, 60, 190};
    EXPECT_EQ(std::vector<uint8_t>(img.palette.begin(), img.palette.begin() + 9), want);
    EXPECT_EQ(img.palette[3 * 255], 255);
    // No temporary file may be left beside the finished picture.
    EXPECT_FALSE(k2test::file_exists(dir / "p.png.tmp"));
}

TEST(ScriptHost, ShotThatCannotBeWrittenStopsWithStatus2) {
    Recorder rec;
    rec.picture.width = 1;
    rec.picture.height = 1;
    rec.picture.index = {0};
    auto h = script_host("shot /nonexistent-dir/x.png\n", rec);
    try {
        polls(*h, rec, headless::ScriptHost::kSettlePolls);
        FAIL();
    } catch (const Stopped& s) {
        EXPECT_EQ(s.status, 2);
        // The message must name the script line and the step, so that the user can find the shot
        // that failed.
        EXPECT_NE(std::string(s.what()).find("line 1: shot /nonexistent-dir/x.png"), std::string::npos) << s.what();
    }
    Recorder text_mode;  // width 0: nothing to show
    auto h2 = script_host("shot a.png\n", text_mode);
    try {
        h2->wait_key();
        FAIL();
    } catch (const Stopped& s) {
        EXPECT_EQ(s.status, 2);
        EXPECT_NE(std::string(s.what()).find("text mode"), std::string::npos) << s.what();
    }
}

TEST(ScriptHost, FromFileMalformedOrMissing) {
    k2test::TempDir dir;
    ASSERT_TRUE(k2test::write_file(dir / "bad.k2s", "key a\nwait soon\n"));
    Recorder rec;
    testing::internal::CaptureStderr();
    auto h = headless::make_script_host_from(dir / "bad.k2s", std::make_unique<FakeSink>(rec));
    // The captured text is fetched before anything is checked, because a second capture can't
    // start while one is active.
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(h, nullptr);
    // The / binds tighter than the +, so the path is built first and the message is appended to
    // it.
    EXPECT_EQ(err, dir / "bad.k2s" + ":2: 'soon' is not a number of clock units (0 to 100000000)\n");
    EXPECT_TRUE(rec.got.empty());
    testing::internal::CaptureStderr();
    auto h2 = headless::make_script_host_from(dir / "none.k2s", std::make_unique<FakeSink>(rec));
    err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(h2, nullptr);
    EXPECT_NE(err.find("cannot read script"), std::string::npos);
}
