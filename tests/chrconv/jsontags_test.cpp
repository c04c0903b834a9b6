// The sheet JSON's frame tags, durations and hotspot slice, read without
// meta.k2chr and written by png --script-frames.
#include <nlohmann/json.hpp>
#include "ccfix.h"
#include "ccscript.h"

using namespace cct;
using nlohmann::json;

namespace {

chrchar readback(const std::string& p) {
    chrchar c;
    EXPECT_EQ(chrreadfile(p.c_str(), c).fault, chrfault::none);
    return c;
}
std::string script(const chrchar& c, int s) { return cctextof(c.ops[s], c.qn[s]); }

}  // namespace

// Frames are the distinct rectangles in order of first use; tags named
// after the scripts become them, with the entries' durations; the slice
// hotspot gives the hotspot.
TEST(JsonTags, TagsAndDurationsWithoutK2chr) {
    k2test::TempDir d;
    bytes idx(6 * 2);
    for (size_t i = 0; i < idx.size(); ++i) idx[i] = uint8_t(i + 1);
    writeindexed(d / "s.png", 6, 2, idx, 8, false);
    auto entry = [](int x, int ms) {
        return json{{"frame", {{"x", x}, {"y", 0}, {"w", 2}, {"h", 2}}}, {"duration", ms}};
    };
    json j;
    j["frames"] = {entry(0, 100), entry(4, 44), entry(2, 4), entry(0, 15), entry(4, 250)};
    j["meta"]["frameTags"] = {{{"name", "left"}, {"from", 0}, {"to", 3}, {"direction", "forward"}},
                              {{"name", "right"}, {"from", 0}, {"to", 2}, {"direction", "pingpong"}},
                              {{"name", "up"}, {"from", 1}, {"to", 2}, {"direction", "reverse"}, {"repeat", "2"}},
                              {{"name", "down"}, {"from", 4}, {"to", 4}, {"direction", "pingpong_reverse"}},
                              {{"name", "walk"}, {"from", 0}, {"to", 4}}};
    j["meta"]["slices"] = {
        {{"name", "other"}, {"keys", {{{"frame", 0}, {"bounds", {{"x", 9}, {"y", 9}, {"w", 9}, {"h", 9}}}}}}},
        {{"name", "hotspot"},
         {"keys",
          {{{"frame", 0}, {"bounds", {{"x", 1}, {"y", 0}, {"w", 1}, {"h", 2}}}},
           {{"frame", 3}, {"bounds", {{"x", 0}, {"y", 0}, {"w", 2}, {"h", 2}}}}}}}};
    k2test::write_file(d / "s.json", j.dump());
    auto r = chrconv(d.path(), {"chr", "s.png", "s.chr", "--keep-indices"});
    ASSERT_EQ(r.status, 0) << r.err;
    chrchar c = readback(d / "s.chr");
    ASSERT_EQ(c.frames, 3);  // x 0, 4, 2
    EXPECT_EQ(c.pix.get()[0], 1);
    EXPECT_EQ(c.pix.get()[4], 5);
    EXPECT_EQ(c.pix.get()[8], 3);
    EXPECT_EQ(script(c, 0), "F0W10F1W4F2F0W2");
    EXPECT_EQ(script(c, 1), "F0W10F1W4F2F1W4");
    EXPECT_EQ(script(c, 2), "F2F1W4F2F1W4");
    EXPECT_EQ(script(c, 3), "F1W25");
    EXPECT_EQ((std::vector<int>{c.hotx, c.hoty, c.hotw, c.hoth}), (std::vector<int>{1, 0, 1, 2}));
    EXPECT_EQ((std::vector<int>{c.idle[0], c.idle[1], c.idle[2], c.idle[3]}), (std::vector<int>{0, 0, 0, 0}));

    // A tag beyond the frames, or of another direction, is refused.
    j["meta"]["frameTags"][0]["to"] = 5;
    k2test::write_file(d / "s.json", j.dump());
    r = chrconv(d.path(), {"chr", "s.png", "t.chr", "--keep-indices"});
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find("s.json: JSON does not fit: meta.frameTags[0] runs over frames 0 to 5 of 5"),
              std::string::npos)
        << r.err;
    j["meta"]["frameTags"][0]["to"] = 3;
    j["meta"]["frameTags"][0]["direction"] = "sideways";
    k2test::write_file(d / "s.json", j.dump());
    EXPECT_EQ(chrconv(d.path(), {"chr", "s.png", "t.chr", "--keep-indices"}).status, 2);
}

// png --script-frames: an entry for every script step at the rectangle of
// the frame it shows, a tag over each script's entries; chr reads it back
// byte for byte, with or without meta.k2chr. Without the option the frames
// stay the character's. The hotspot is a slice in both.
TEST(JsonTags, ScriptFramesBothWays) {
    k2test::TempDir d;
    testchr t = pattern(4, 3, 2, 3);
    t.scripts[0] = "F3W10F0W2";
    t.scripts[1] = "F1W7F1W7F2W30";
    t.scripts[3] = "F2W1";
    t.hot[0] = 1;
    t.hot[1] = 0;
    t.hot[2] = 2;
    t.hot[3] = 1;
    writev2(d / "a.chr", t);
    auto r = chrconv(d.path(), {"png", "a.chr", "a.png", "--script-frames", "--scale", "2", "--columns", "2"});
    ASSERT_EQ(r.status, 0) << r.err;
    json j = json::parse(k2test::read_file(d / "a.json"));
    ASSERT_EQ(j["frames"].size(), 4u + 2 + 3 + 1);
    EXPECT_EQ(j["frames"][4]["frame"], j["frames"][3]["frame"]);
    EXPECT_EQ(j["frames"][4]["duration"], 100);
    EXPECT_EQ(j["frames"][5]["frame"], j["frames"][0]["frame"]);
    EXPECT_EQ(j["frames"][8]["duration"], 300);
    EXPECT_EQ(j["frames"][9]["duration"], 10);
    EXPECT_EQ(j["meta"]["frameTags"], json::parse(R"([{"name": "left", "from": 4, "to": 5, "direction": "forward"},
                              {"name": "right", "from": 6, "to": 8, "direction": "forward"},
                              {"name": "down", "from": 9, "to": 9, "direction": "forward"}])"));
    EXPECT_EQ(j["meta"]["slices"][0]["keys"][0]["bounds"], json::parse(R"({"x": 2, "y": 0, "w": 4, "h": 2})"));
    ASSERT_EQ(chrconv(d.path(), {"chr", "a.png", "b.chr"}).status, 0);
    EXPECT_TRUE(readbytes(d / "b.chr") == quicksave(d / "a.chr"));
    j["meta"].erase("k2chr");
    k2test::write_file(d / "a.json", j.dump());
    r = chrconv(d.path(), {"chr", "a.png", "c.chr"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(readbytes(d / "c.chr") == quicksave(d / "a.chr"));

    ASSERT_EQ(chrconv(d.path(), {"png", "a.chr", "p.png"}).status, 0);
    json p = json::parse(k2test::read_file(d / "p.json"));
    EXPECT_EQ(p["frames"].size(), 4u);
    EXPECT_EQ(p["meta"]["slices"][0]["name"], "hotspot");
    EXPECT_EQ(p["meta"]["slices"][0]["keys"][0]["bounds"], json::parse(R"({"x": 1, "y": 0, "w": 2, "h": 1})"));
}
