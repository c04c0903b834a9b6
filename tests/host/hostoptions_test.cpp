// Host options come off the command line; the editor's own stay, in order.
#include <gtest/gtest.h>
#include <string>
#include <vector>
#include "host/host_main.h"

namespace {

// Owns the words and an argv-style array of pointers into them. The pointers are taken only once s
// is filled, since a later change to s could leave them dangling; a copied Argv would still point
// into the original's strings. p has no closing null, so parsing has to stop at argc.
struct Argv {
    std::vector<std::string> s;
    std::vector<char*> p;
    explicit Argv(std::vector<std::string> words) : s(std::move(words)) {
        for (auto& w : s) p.push_back(w.data());
    }
    HostCommand parse() { return parse_host_options(int(p.size()), p.data()); }
};

// Skips null entries, because a std::string cannot be built from a null pointer.
std::vector<std::string> rest(const HostCommand& c) {
    std::vector<std::string> out;
    for (char* a : c.rest)
        if (a) out.push_back(a);
    return out;
}

}  // namespace

TEST(HostOptions, TakenOffTheRestPassesInOrder) {
    Argv a({"k2chr", "-vvesa", "--headless", "run.k2s", "hero.chr", "--scale", "3", "-BOFF", "--fullscreen", "-bfx",
            "--aspect", "square"});
    HostCommand c = a.parse();
    EXPECT_EQ(c.error, "");
    EXPECT_TRUE(c.opts.square);
    // The last of repeated options wins, and without the option square stays false.
    EXPECT_FALSE(Argv({"k2chr", "--aspect", "square", "--aspect", "4:3"}).parse().opts.square);
    EXPECT_FALSE(Argv({"k2chr"}).parse().opts.square);
    EXPECT_EQ(c.opts.headless_script, "run.k2s");
    EXPECT_EQ(c.opts.scale, 3);
    EXPECT_TRUE(c.opts.fullscreen);
    EXPECT_FALSE(c.help);
    // Option values such as run.k2s and 3 go with their options, while words with a single dash
    // stay.
    const std::vector<std::string> want = {"k2chr", "-vvesa", "hero.chr", "-BOFF", "-bfx"};
    EXPECT_EQ(rest(c), want);
    EXPECT_EQ(c.rest.back(), nullptr);  // argv[argc] is null
}

TEST(HostOptions, HelpVersionAndTheEndOfHostOptions) {
    // The -- is itself removed, and --scale x after it passes through unchecked; before it, x
    // would be refused as a scale.
    Argv a({"k2chr", "--help", "--version", "--", "--scale", "x"});
    HostCommand c = a.parse();
    EXPECT_TRUE(c.help);
    EXPECT_TRUE(c.version);
    EXPECT_EQ(c.error, "");
    const std::vector<std::string> want = {"k2chr", "--scale", "x"};
    EXPECT_EQ(rest(c), want);
}

TEST(HostOptions, Errors) {
    struct Case {
        std::vector<std::string> args;
        const char* error;
    };
    // 0 and 65 lie just outside the range 1 to 64, 2x has a valid start but a trailing letter, and
    // Square shows that case matters.
    const Case cases[] = {
        {{"k2chr", "--bogus"}, "unknown host option --bogus"},
        {{"k2chr", "--headless"}, "--headless needs a value"},
        {{"k2chr", "--headless", ""}, "--headless needs a script file"},
        {{"k2chr", "--scale"}, "--scale needs a value"},
        {{"k2chr", "--scale", "0"}, "--scale needs a whole number from 1 to 64, not '0'"},
        {{"k2chr", "--scale", "2x"}, "--scale needs a whole number from 1 to 64, not '2x'"},
        {{"k2chr", "--scale", "65"}, "--scale needs a whole number from 1 to 64, not '65'"},
        {{"k2chr", "--aspect"}, "--aspect needs a value"},
        {{"k2chr", "--aspect", "Square"}, "--aspect needs square or 4:3, not 'Square'"},
    };
    for (const Case& k : cases) {
        Argv a(k.args);
        EXPECT_EQ(a.parse().error, k.error) << k.args.back();
    }
}
