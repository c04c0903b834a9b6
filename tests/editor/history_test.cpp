// The undo history of UNDO = n: changes across frames taken back and
// brought again, its bounds, frame insertion with its scripts.
#include "chr/chrfix.h"
#include "editor/edhistory.h"
#include "editor/editor.h"
#include "editor/edview.h"

class History : public ChrTest {
protected:
    void SetUp() override {
        ChrTest::SetUp();
        undodepth = 50;
        histclear();
        shape(4, 6, 5);
    }
    void TearDown() override {
        histclear();
        undodepth = 0;
        std::free(clipboard);
        clipboard = tempchr = undo = nullptr;
        ChrTest::TearDown();
    }
    void shape(int frames, int w, int h) {
        make(frames, w, h, [](size_t i) -> uint8_t { return uint8_t(i % 7); });
        ASSERT_TRUE(chrworkblock());
        edframe = 0;
        edundosnap();
        histclear();
    }
    // A change of frame f as the editor makes one: the undo copy, the
    // pixels, the record.
    void change(int f, int x, int y, uint8_t c) {
        edframe = f;
        edundosnap();
        cdata[size_t(f) * size_t(cfrmsize) + size_t(y * cwidth + x)] = c;
        histpixels();
    }
};

TEST_F(History, UndoAndRedoAcrossFrames) {
    const bytes start = pixels();
    change(0, 1, 1, 40);
    change(2, 5, 4, 41);
    change(2, 0, 0, 42);
    const bytes end = pixels();
    edframe = 1;
    EXPECT_EQ(histundos(), 3u);

    ASSERT_TRUE(histundo());
    EXPECT_EQ(edframe, 2) << "the frame it changed is shown";
    EXPECT_EQ(cdata[2 * 30], start[2 * 30]);
    EXPECT_EQ(cdata[2 * 30 + 29], 41);
    ASSERT_TRUE(histundo());
    ASSERT_TRUE(histundo());
    EXPECT_EQ(edframe, 0);
    EXPECT_EQ(pixels(), start);
    EXPECT_FALSE(histundo());
    EXPECT_EQ(std::memcmp(undo, cdata, size_t(cfrmsize)), 0) << "undo holds the frame shown";

    ASSERT_TRUE(histredo());
    EXPECT_EQ(edframe, 0);
    EXPECT_EQ(cdata[7], 40);
    ASSERT_TRUE(histredo());
    EXPECT_EQ(edframe, 2);
    ASSERT_TRUE(histredo());
    EXPECT_FALSE(histredo());
    EXPECT_EQ(pixels(), end);
}

TEST_F(History, NewChangeDropsWhatCouldComeAgainAndNoChangeIsNoEntry) {
    const bytes start = pixels();
    change(0, 0, 0, 50);
    change(1, 0, 0, 51);
    ASSERT_TRUE(histundo());
    change(3, 2, 2, 52);
    EXPECT_FALSE(histredo());
    change(3, 2, 2, 52);  // the pixel already has that colour
    EXPECT_EQ(histundos(), 2u);
    ASSERT_TRUE(histundo());
    EXPECT_EQ(edframe, 3);
    ASSERT_TRUE(histundo());
    EXPECT_EQ(edframe, 0);
    EXPECT_EQ(pixels(), start);
}

// The editor's own commands each make one change.
TEST_F(History, CommandsAreOneChangeEach) {
    const bytes start = pixels();
    ecoll = 1;
    ecolr = 2;
    edframe = 1;
    edswapcols();
    edreplacecol();
    edmirror(0);
    edmirror(1);
    EXPECT_EQ(histundos(), 4u);
    for (int i = 0; i < 4; i++) ASSERT_TRUE(histundo());
    EXPECT_EQ(pixels(), start);
}

TEST_F(History, KeepsTheLastN) {
    undodepth = 3;
    const bytes start = pixels();
    for (int i = 0; i < 6; i++) change(i % 4, i, 0, uint8_t(60 + i));
    EXPECT_EQ(histundos(), 3u);
    for (int i = 0; i < 3; i++) ASSERT_TRUE(histundo());
    EXPECT_FALSE(histundo());
    EXPECT_EQ(cdata[2 * 30 + 2], 62) << "the third change stays";
    EXPECT_EQ(cdata[3 * 30 + 3], start[3 * 30 + 3]) << "the fourth is taken back";
}

// At most 64 MB: whole-frame changes of 500 x 500 frames; the oldest go.
TEST_F(History, HoldsAtMost64MB) {
    undodepth = 1000;
    shape(2, 500, 500);
    const size_t each = 250000;
    const int n = 300;
    for (int i = 0; i < n; i++) {
        edframe = i % 2;
        edundosnap();
        std::memset(edcur(), i + 1, size_t(cfrmsize));
        histpixels();
        ASSERT_LE(histbytes(), kHistoryBytes);
    }
    // All entries are alike: as many as fit in 64 MB, and not one more.
    const size_t kept = histundos();
    ASSERT_GT(kept, 0u);
    const size_t per = histbytes() / kept;
    EXPECT_EQ(histbytes() % kept, 0u);
    EXPECT_GE(per, each);
    EXPECT_LT(per, each + each / 20) << "little beyond the pixels";
    EXPECT_EQ(kept, kHistoryBytes / per);
    for (size_t i = 0; i < kept; i++) ASSERT_TRUE(histundo());
    EXPECT_FALSE(histundo());
    // The oldest change left to take back was number n - kept: frames show
    // the two changes before it.
    const int first = n - int(kept);
    EXPECT_EQ(cdata[0], uint8_t(first % 2 == 0 ? first - 1 : first));
    EXPECT_EQ(cdata[size_t(cfrmsize)], uint8_t(first % 2 == 1 ? first - 1 : first));
    histclear();
    EXPECT_EQ(histbytes(), 0u);
    EXPECT_FALSE(histundo());
}

// Insertion and its renumbered scripts come and go together; a frame
// drawn on before the insertion is taken back keeps its pixels.
TEST_F(History, FrameInsertionWithItsScripts) {
    setscript(0, "F0W5F1F2F3");
    setscript(5, "F2");
    const bytes start = pixels();
    edframe = 1;
    edinsertframe();
    EXPECT_EQ(cframes, 5);
    EXPECT_EQ(scriptstr(0), "F0W5F1F3F4");
    change(2, 1, 1, 99);  // the new frame
    edframe = 0;

    ASSERT_TRUE(histundo());
    EXPECT_EQ(edframe, 2);
    ASSERT_TRUE(histundo());
    EXPECT_EQ(edframe, 1);
    EXPECT_EQ(cframes, 4);
    EXPECT_EQ(pixels(), start);
    EXPECT_EQ(scriptstr(0), "F0W5F1F2F3");
    EXPECT_EQ(scriptstr(5), "F2");

    ASSERT_TRUE(histredo());
    EXPECT_EQ(cframes, 5);
    EXPECT_EQ(scriptstr(0), "F0W5F1F3F4");
    EXPECT_EQ(scriptstr(5), "F3");
    ASSERT_TRUE(histredo());
    EXPECT_EQ(cdata[2 * size_t(cfrmsize) + 7], 99);
    for (int i = 0; i < 30; i++)
        if (i != 7) {
            ASSERT_EQ(cdata[2 * size_t(cfrmsize) + size_t(i)], 0) << i;
        }
    EXPECT_EQ(cdata[3 * size_t(cfrmsize)], start[2 * size_t(cfrmsize)]) << "frames behind moved up";
}

TEST_F(History, NothingWithoutTheKey) {
    undodepth = 0;
    change(0, 0, 0, 70);
    edframe = 1;
    edinsertframe();
    EXPECT_EQ(histundos(), 0u);
    EXPECT_EQ(histbytes(), 0u);
    EXPECT_FALSE(histundo());
    EXPECT_EQ(cdata[0], 70);
}
