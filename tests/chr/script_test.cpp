// Script texts and the decimal numbers inside them.
#include <gtest/gtest.h>
#include <cstring>
#include <string>
#include "chr/chrcodec.h"

// Parses t and gives the operations back as "F16 W10" (letters as
// characters) plus the slot of the end mark.
static std::string parsed(const std::string& t, int* endslot = nullptr) {
    uint8_t list[200];
    uint16_t quan[200];
    std::memset(list, 'Z', sizeof list);
    int ops = parsescript(t.data(), t.size(), list, quan);
    if (endslot) *endslot = ops;
    EXPECT_EQ(list[ops], 255);
    std::string r;
    for (int i = 0; i < ops; i++) {
        if (i) r += ' ';
        r += char(list[i]);
        r += std::to_string(quan[i]);
    }
    return r;
}

TEST(ScriptText, Parse) {
    struct C {
        std::string text, want;
    } cases[] = {
        {"F16W10F17W10", "F16 W10 F17 W10"},
        {"F1X2W3", "F1 W3"},
        {"F70000", "F4464"},
        {"", ""},
        {"F", "F0"},
        {"FW", "F0 W0"},
        {"X5F3", "X5 F3"},
        {"F-1", "F65535"},
        {"F 12W+3", "F12 W3"},
        {"F99999999999", "F65535"},        // saturates at the 32-bit limit first
        {std::string("F1\0W2", 5), "F1"},  // a zero byte ends the text
    };
    for (auto& c : cases) EXPECT_EQ(parsed(c.text), c.want) << c.text;
}

TEST(ScriptText, MoreThan199OperationsKeepTheFirst199) {
    std::string t;
    for (int i = 0; i < 250; i++) {
        t += 'F';
        t += std::to_string(i);
    }
    int end = 0;
    std::string r = parsed(t, &end);
    EXPECT_EQ(end, 199);
    EXPECT_EQ(r.substr(r.rfind(' ') + 1), "F198");
}

TEST(ScriptText, Build) {
    uint8_t list[200];
    uint16_t quan[200];
    char buf[kScriptTextMax];
    const char* ops = "FWFW";
    const uint16_t q[] = {16, 10, 65535, 0};
    for (int i = 0; i < 4; i++) list[i] = uint8_t(ops[i]), quan[i] = q[i];
    list[4] = 255;
    EXPECT_EQ(scripttext(list, quan, buf, sizeof buf), 14u);
    EXPECT_STREQ(buf, "F16W10F65535W0");

    list[0] = 255;
    EXPECT_EQ(scripttext(list, quan, buf, sizeof buf), 0u);
    EXPECT_STREQ(buf, "");

    // 200 slots without an end mark: written as empty
    std::memset(list, 'F', sizeof list);
    EXPECT_EQ(scripttext(list, quan, buf, sizeof buf), 0u);

    // 199 operations with five-digit quantities: 1194 characters
    for (int i = 0; i < 199; i++) list[i] = 'W', quan[i] = 60000;
    list[199] = 255;
    EXPECT_EQ(scripttext(list, quan, buf, sizeof buf), 1194u);
    // a small buffer cuts at a whole operation and stays terminated
    EXPECT_EQ(scripttext(list, quan, buf, 14), 12u);
    EXPECT_STREQ(buf, "W60000W60000");
}

TEST(Decimal, Read) {
    struct C {
        const char* t;
        int32_t want;
    } cases[] = {
        {"15", 15},
        {"  \t7x", 7},
        {"-42", -42},
        {"+5", 5},
        {"", 0},
        {"abc", 0},
        {"-", 0},
        {"2147483647", 2147483647},
        {"2147483648", 2147483647},
        {"-2147483648", INT32_MIN},
        {"-99999999999999999999", INT32_MIN},
        {"1 2", 1},
        {"--1", 0},
    };
    for (auto& c : cases) EXPECT_EQ(readdec(c.t, std::strlen(c.t)), c.want) << c.t;
    EXPECT_EQ(readdec("123", 2), 12);  // never reads past its length
}

TEST(IdleText, FrameNumber) {
    struct C {
        const char* t;
        int32_t want;
    } cases[] = {
        {"F15W100", 15}, {"F7", 7}, {"F", 0}, {"", 0}, {"X3", 3}, {"F-2W1", -2}, {"FW5", 0},
    };
    for (auto& c : cases) EXPECT_EQ(parseidle(c.t, std::strlen(c.t)), c.want) << c.t;
}
