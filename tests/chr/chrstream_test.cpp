// A K2 file written with its stream in pieces is the file chrwritefile
// writes; a stream given up leaves no file.
#include <gtest/gtest.h>
#include <vector>
#include "chr/chrcodec.h"
#include "chr/chrfile.h"
#include "support/files.h"

namespace {

struct pieces {
    std::vector<std::vector<uint8_t>> parts;
    size_t next = 0;
    bool fail = false;
};

bool nextpiece(void* ctx, const uint8_t** p, size_t* n) {
    auto* ps = static_cast<pieces*>(ctx);
    if (ps->fail && ps->next == 1) return false;
    if (ps->next == ps->parts.size()) {
        *n = 0;
        return true;
    }
    *p = ps->parts[ps->next].data();
    *n = ps->parts[ps->next].size();
    ps->next++;
    return true;
}

}  // namespace

TEST(ChrStream, PiecesMakeTheSameFile) {
    k2test::TempDir d;
    chrchar c;
    c.frames = 3;
    c.width = 40;
    c.height = 30;
    c.hotx = -4;
    c.idle[2] = 7;
    const char* t = "F0W10F2W3";
    parsescript(t, 9, c.ops[1].list, c.qn[1].quan);
    for (auto& op : {0, 2, 3}) c.ops[op].list[0] = 255;
    c.pix.reset(static_cast<uint8_t*>(std::calloc(c.total() + c.frmsize() + 1, 1)));
    for (size_t i = 0; i < c.total(); ++i) c.pix.get()[i] = i % 700 < 400 ? 0 : uint8_t(i / 7 % 3 == 0 ? 255 : i % 5);
    ASSERT_EQ(chrwritefile((d / "whole.chr").c_str(), chrviewof(c)), 0);

    // Cut wherever a pixel differs from the one before it, some 40 times.
    pieces ps;
    size_t from = 0;
    for (size_t i = 1; i < c.total(); ++i)
        if (c.pix.get()[i] != c.pix.get()[i - 1] && i - from > c.total() / 40) {
            std::vector<uint8_t> b(chrstreammax(i - from));
            b.resize(chrencode(c.pix.get() + from, i - from, b.data()));
            ps.parts.push_back(b);
            from = i;
        }
    std::vector<uint8_t> b(chrstreammax(c.total() - from));
    b.resize(chrencode(c.pix.get() + from, c.total() - from, b.data()));
    ps.parts.push_back(b);
    ASSERT_GT(ps.parts.size(), 10u);
    ASSERT_EQ(chrwritestream((d / "pieces.chr").c_str(), chrviewof(c), nextpiece, &ps), 0);
    EXPECT_EQ(k2test::read_file(d / "pieces.chr"), k2test::read_file(d / "whole.chr"));

    // Given up after the first piece: the old file stays, nothing else is left.
    ps.next = 0;
    ps.fail = true;
    EXPECT_EQ(chrwritestream((d / "whole.chr").c_str(), chrviewof(c), nextpiece, &ps), 1);
    EXPECT_EQ(k2test::read_file(d / "pieces.chr"), k2test::read_file(d / "whole.chr"));
    size_t n = 0;
    for (auto& e : std::filesystem::directory_iterator(d.path())) n += !e.path().empty();
    EXPECT_EQ(n, 2u);
}
