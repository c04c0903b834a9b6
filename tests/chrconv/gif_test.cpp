// GIFs play a script as the preview does; the JSON's durations and tags
// follow the scripts; info says the same as the JSON.
#include <nlohmann/json.hpp>
#include "ccfix.h"

using namespace cct;
using nlohmann::json;

namespace {

bytes frameof(const testchr& t, int f) {
    auto b = t.pix.begin() + ptrdiff_t(f) * t.w * t.h;
    return bytes(b, b + t.w * t.h);
}

}  // namespace

TEST(Gif, FramesAndDelaysOfTheScript) {
    k2test::TempDir d;
    testchr t = pattern(5, 3, 2);
    // F2 has no wait behind it: not shown. F9 is no frame of the character:
    // shown blank. The wait in front of F1 follows F9, the last step.
    t.scripts[0] = "W5F1W10F2F3W20W30F9W4";
    writev2(d / "a.chr", t);
    auto r = chrconv(d.path(), {"gif", "a.chr", "a.gif"});
    ASSERT_EQ(r.status, 0) << r.err;
    gifanim a;
    ASSERT_TRUE(readgif(d / "a.gif", a));
    EXPECT_EQ(a.w, 3);
    EXPECT_EQ(a.h, 2);
    EXPECT_EQ(a.loops, 0);  // for ever
    EXPECT_EQ(a.rgb, defaultrgb());
    ASSERT_EQ(a.frames.size(), 3u);
    EXPECT_EQ(a.frames[0], frameof(t, 1));
    EXPECT_EQ(a.frames[1], frameof(t, 3));
    EXPECT_EQ(a.frames[2], bytes(6, 0));
    EXPECT_EQ(a.delays, (std::vector<int>{10, 50, 9}));
    EXPECT_EQ(a.transparent, (std::vector<int>{0, 0, 0}));
    EXPECT_EQ(a.disposal, (std::vector<int>{DISPOSE_BACKGROUND, DISPOSE_BACKGROUND, DISPOSE_BACKGROUND}));

    // Another script, scaled, opaque.
    t.scripts[2] = "F4W7";
    writev2(d / "a.chr", t);
    r = chrconv(d.path(), {"gif", "a.chr", "b.gif", "--script", "up", "--scale", "2", "--opaque"});
    ASSERT_EQ(r.status, 0) << r.err;
    gifanim b;
    ASSERT_TRUE(readgif(d / "b.gif", b));
    ASSERT_EQ(b.frames.size(), 1u);
    EXPECT_EQ(b.w, 6);
    EXPECT_EQ(b.h, 4);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 6; ++x) ASSERT_EQ(b.frames[0][size_t(y) * 6 + x], t.pix[size_t(4) * 6 + y / 2 * 3 + x / 2]);
    EXPECT_EQ(b.delays[0], 7);
    EXPECT_EQ(b.transparent[0], NO_TRANSPARENT_COLOR);
}

TEST(Gif, WhichScriptAndNothingToShow) {
    k2test::TempDir d;
    testchr t = pattern(3, 2, 2);
    t.scripts[0] = "";
    t.scripts[1] = "W10F7W10";  // only a frame the character lacks
    t.scripts[2] = "F2W3";
    t.scripts[3] = "F1F0";  // no waits: nothing shown
    writev2(d / "a.chr", t);
    auto r = chrconv(d.path(), {"gif", "a.chr", "a.gif"});
    ASSERT_EQ(r.status, 0) << r.err;
    gifanim a;
    ASSERT_TRUE(readgif(d / "a.gif", a));
    ASSERT_EQ(a.frames.size(), 1u);
    EXPECT_EQ(a.frames[0], frameof(t, 2));

    r = chrconv(d.path(), {"gif", "a.chr", "b.gif", "--script", "down"});
    EXPECT_EQ(r.status, 4);
    EXPECT_EQ(r.err, "chrconv: a.chr: the down script shows no frame\n");
    t.scripts[2] = "";
    writev2(d / "a.chr", t);
    r = chrconv(d.path(), {"gif", "a.chr", "b.gif"});
    EXPECT_EQ(r.status, 4);
    EXPECT_EQ(r.err, "chrconv: a.chr: no script shows a frame\n");
    EXPECT_FALSE(k2test::file_exists(d / "b.gif"));
}

TEST(Json, DurationsTagsAndInfo) {
    k2test::TempDir d;
    testchr t = pattern(6, 2, 3);
    t.scripts[0] = "F2W1F3W1F4W1";    // a tag, 2 to 4
    t.scripts[1] = "F4W1F3W9F0W2W3";  // descending: no tag; 3 lasts 90 ms here, but left shows it first
    t.scripts[2] = "F1W4F3W1";        // a gap: no tag
    t.scripts[3] = "F5";              // one frame, no wait: a tag, but no duration
    t.idle[1] = 4;
    writev2(d / "a.chr", t);
    auto r = chrconv(d.path(), {"png", "a.chr", "a.png"});
    ASSERT_EQ(r.status, 0) << r.err;
    json j = json::parse(k2test::read_file(d / "a.json"));
    std::vector<int> ms;
    for (auto& f : j["frames"]) ms.push_back(f["duration"].get<int>());
    EXPECT_EQ(ms, (std::vector<int>{50, 40, 10, 10, 10, 100}));
    EXPECT_EQ(j["frames"][1]["filename"], "a 1");
    EXPECT_EQ(j["frames"][1]["frame"], json::parse(R"({"x": 2, "y": 0, "w": 2, "h": 3})"));
    EXPECT_EQ(j["meta"]["size"], json::parse(R"({"w": 6, "h": 6})"));  // 3 columns: the squarest
    EXPECT_EQ(j["meta"]["image"], "a.png");
    EXPECT_EQ(j["meta"]["format"], "I8");
    EXPECT_EQ(j["meta"]["scale"], "1");
    EXPECT_EQ(j["meta"]["frameTags"], json::parse(R"([{"name": "left", "from": 2, "to": 4, "direction": "forward"},
                                                      {"name": "down", "from": 5, "to": 5, "direction": "forward"}])"));
    json k = j["meta"]["k2chr"];
    EXPECT_EQ(k["scripts"]["right"], "F4W1F3W9F0W2W3");
    EXPECT_EQ(k["idle"]["right"], 4);
    EXPECT_EQ(k["hotspot"], json::parse(R"({"x": 1, "y": 2, "w": 2, "h": 3})"));

    r = chrconv(d.path(), {"info", "a.chr", "--json"});
    ASSERT_EQ(r.status, 0) << r.err;
    json info = json::parse(r.out);
    EXPECT_EQ(info["width"], 2);
    EXPECT_EQ(info["height"], 3);
    EXPECT_EQ(info["frames"], 6);
    for (const char* key : {"width", "height", "frames"}) info.erase(key);
    EXPECT_EQ(info, k);

    r = chrconv(d.path(), {"info", "a.chr"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out,
              "a.chr: K2 version 2 (compressed pixels)\n"
              "frames: 6 of 2 x 3\n"
              "hotspot: x 1, y 2, 2 x 3\n"
              "idle frames: left 0, right 4, up 0, down 0\n"
              "left: F2W1F3W1F4W1\n"
              "right: F4W1F3W9F0W2W3\n"
              "up: F1W4F3W1\n"
              "down: F5\n");
}
