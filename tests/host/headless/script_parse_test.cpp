// The script language: what each line becomes, and the messages of bad lines.
#include <gtest/gtest.h>
#include "host/headless/script.h"

using headless::Op;
using headless::Script;

namespace {

// The parse result is checked with EXPECT because ASSERT returns without a value and can't be used
// in a function that returns a Script. After a failed parse the test goes on with whatever s
// holds, so a caller must check steps.size() before it indexes.
Script parse_ok(const std::string& text) {
    Script s;
    std::string err;
    EXPECT_TRUE(headless::parse_script(text, "t.k2s", s, err)) << err;
    return s;
}

}  // namespace

// One script runs through the commands, and the steps are then checked by index, so a line added
// in the middle shifts the indexes and line numbers below it.
TEST(ScriptParse, EveryLineKind) {
    Script s = parse_ok(
        "# comment\n"
        "   \n"
        "move 10 20\n"
        "down\n"
        "down right   # trailing comment\n"
        "up\n"
        "click 3 4 both\n"
        "type a b\n"
        "key f11\n"
        "key #\n"
        "hold rshift on\n"
        "wait 250\n"
        "shot out.png\r\n");
    // The comment and the blank line give no step, click gives three and type gives one per
    // character: 4 for move to up, 3 for click, 3 for "a b", then 2 keys, hold, wait and shot make
    // 15. ASSERT keeps the indexing below inside the vector.
    ASSERT_EQ(s.steps.size(), 15u);
    const auto& st = s.steps;
    EXPECT_EQ(st[0].op, Op::Move);
    EXPECT_EQ(st[0].x, 10);
    EXPECT_EQ(st[0].y, 20);
    EXPECT_EQ(st[0].line, 3);
    EXPECT_EQ(st[1].op, Op::Down);
    // The buttons are bits, 1 for left and 2 for right. A bare down means left, and both gives 3.
    EXPECT_EQ(st[1].buttons, 1u);
    EXPECT_EQ(st[2].buttons, 2u);
    EXPECT_EQ(st[3].op, Op::Up);
    // click: move, down, up, all from line 7
    EXPECT_EQ(st[4].op, Op::Move);
    EXPECT_EQ(st[4].x, 3);
    EXPECT_EQ(st[5].op, Op::Down);
    EXPECT_EQ(st[5].buttons, 3u);
    EXPECT_EQ(st[6].op, Op::Up);
    EXPECT_EQ(st[6].line, 7);
    // type keeps the blank inside the text
    EXPECT_EQ(st[7].ch, 'a');
    EXPECT_EQ(st[8].ch, ' ');
    EXPECT_EQ(st[9].ch, 'b');
    // A key without a character has ch 0 and is told apart by its scan code.
    EXPECT_EQ(st[10].ch, 0);
    EXPECT_EQ(st[10].scan, 133);
    // After key, the # is the key itself, although it started a comment on the "down right" line.
    EXPECT_EQ(st[11].ch, '#');
    EXPECT_EQ(st[12].op, Op::Hold);
    EXPECT_EQ(st[12].flag, 0x01);
    EXPECT_TRUE(st[12].on);
    EXPECT_EQ(st[13].units, 250u);
    // The last line ends in \r\n, and the carriage return must not become part of the file name.
    EXPECT_EQ(st[14].file, "out.png");
    EXPECT_FALSE(s.nomouse);
    EXPECT_FALSE(s.nonearptr);
}

TEST(ScriptParse, KeyNames) {
    struct Case {
        const char* name;
        int ch, scan;
    };
    // A name gives either a character with scan 0 or ch 0 with a scan code. F12 shows that names
    // ignore case here, while single characters such as Q keep theirs.
    const Case cases[] = {
        {"enter", 13, 0}, {"esc", 27, 0},   {"backspace", 8, 0}, {"tab", 9, 0},  {"up", 0, 72},   {"down", 0, 80},
        {"left", 0, 75},  {"right", 0, 77}, {"home", 0, 71},     {"end", 0, 79}, {"pgup", 0, 73}, {"pgdn", 0, 81},
        {"ins", 0, 82},   {"del", 0, 83},   {"f1", 0, 59},       {"f4", 0, 62},  {"f10", 0, 68},  {"f11", 0, 133},
        {"F12", 0, 134},  {"x", 'x', 0},    {"Q", 'Q', 0},       {"5", '5', 0},
    };
    for (const Case& c : cases) {
        // No row expects -1, so a lookup that leaves either output unset fails.
        int ch = -1, scan = -1;
        ASSERT_TRUE(headless::key_by_name(c.name, ch, scan)) << c.name;
        EXPECT_EQ(ch, c.ch) << c.name;
        EXPECT_EQ(scan, c.scan) << c.name;
    }
    int ch, scan;
    // Only the return value counts for an unknown name, so ch and scan are not read.
    EXPECT_FALSE(headless::key_by_name("f13", ch, scan));
    EXPECT_FALSE(headless::key_by_name("", ch, scan));
}

TEST(ScriptParse, NomouseAndNonearptrBeforeEvents) {
    Script s = parse_ok("nomouse\nnonearptr\nkey a\n");
    EXPECT_TRUE(s.nomouse);
    EXPECT_TRUE(s.nonearptr);
    // Both settings become flags of the script and add no step, which leaves just the key.
    EXPECT_EQ(s.steps.size(), 1u);
}

TEST(ScriptParse, MalformedLinesNameFileLineAndFault) {
    struct Case {
        const char* text;
        const char* message;
    };
    const Case cases[] = {
        {"jump 1 2\n", "t.k2s:1: unknown command 'jump'"},
        {"# c\nmove 10\n", "t.k2s:2: usage: move X Y"},
        {"move 10 20 30\n", "t.k2s:1: usage: move X Y"},
        {"move -1 5\n", "t.k2s:1: '-1' is not a coordinate (0 to 32767)"},
        {"move 5 32768\n", "t.k2s:1: '32768' is not a coordinate (0 to 32767)"},
        {"move 5x 3\n", "t.k2s:1: '5x' is not a coordinate (0 to 32767)"},
        {"down middle\n", "t.k2s:1: unknown button 'middle' (left, right or both)"},
        {"up left\n", "t.k2s:1: usage: up"},
        {"click 1 2 middle\n", "t.k2s:1: unknown button 'middle' (left, right or both)"},
        {"type\n", "t.k2s:1: usage: type TEXT"},
        {"key\n", "t.k2s:1: usage: key NAME"},
        {"key f13\n", "t.k2s:1: unknown key 'f13'"},
        {"key a b\n", "t.k2s:1: usage: key NAME"},
        {"hold meta on\n", "t.k2s:1: unknown key to hold 'meta'"},
        {"hold ctrl maybe\n", "t.k2s:1: hold needs on or off, not 'maybe'"},
        {"hold ctrl\n", "t.k2s:1: usage: hold shift|lshift|rshift|ctrl|alt on|off"},
        {"wait\n", "t.k2s:1: usage: wait N"},
        {"wait 1.5\n", "t.k2s:1: '1.5' is not a number of clock units (0 to 100000000)"},
        {"shot\n", "t.k2s:1: usage: shot FILE"},
        {"key a\nnomouse\n", "t.k2s:2: nomouse must come before the first event"},
        {"move 1 1\nnonearptr\n", "t.k2s:2: nonearptr must come before the first event"},
    };
    for (const Case& c : cases) {
        Script s;
        std::string err;
        EXPECT_FALSE(headless::parse_script(c.text, "t.k2s", s, err)) << c.text;
        EXPECT_EQ(err, c.message) << c.text;
    }
}

TEST(ScriptParse, ErrorAfterGoodLinesLeavesNothingHalfParsed) {
    Script s;
    // Set beforehand to show that a failed parse leaves the caller's script as it was. A parser
    // that cleared s first, or filled it line by line, would fail the checks at the end.
    s.nomouse = true;
    std::string err;
    EXPECT_FALSE(headless::parse_script("key a\nkey b\nbad\n", "x", s, err));
    EXPECT_EQ(err, "x:3: unknown command 'bad'");
    EXPECT_TRUE(s.steps.empty());
    EXPECT_TRUE(s.nomouse);  // untouched
}
