// The view reset, the view fit and the preview reset.
#include "chr/chrfix.h"
#include "display/video.h"
#include "editor/edview.h"

// Lays out the editor's view for characters of many sizes and compares the resulting globals with
// worked values. The fixture gives each test a 320 x 200 screen and a known zoom; a test then
// makes or loads a character and calls the reset functions, which leave their results in the same
// globals. viewreset() chooses the layout, viewfit() refits it to a zoom already set, and
// previewreset() is called after viewreset(). Stale values are often planted first, so that a
// reset which skips a variable is noticed.
class ViewReset : public ChrTest {
protected:
    void SetUp() override {
        ChrTest::SetUp();
        sw = 320;
        sh = 200;
        zoomcfg = 0;
        zoom = 2;
    }
    // Goes through a real file in the test's directory and passes on loadchr()'s result, which is
    // 0 on success.
    int load(const bytes& b) {
        write_file(path("t.chr"), b);
        return loadchr(path("t.chr").c_str());
    }
};

TEST_F(ViewReset, Table) {
    struct C {
        const char* name;
        uint32_t sw, sh;
        int w, h;
        char zcfg;
        uint8_t zin;
        // Expected results. In the first row zoom 2 means cells of 4, so xmax is 106 + 16 * 4 =
        // 170 and ymax is 32 * 4 = 128. Where a direction scrolls, the limit is cut to whole
        // cells: at zoom 3, 184 is 23 cells of 8.
        int mode, left, zoom, xmax, ymax, sx, sy;
    } cases[] = {
        {"16x32 on 320x200", 320, 200, 16, 32, 0, 0, 0, 106, 2, 170, 128, 0, 0},
        {"16x32 on 640x480", 640, 480, 16, 32, 0, 0, 0, 106, 3, 234, 256, 0, 0},
        {"400 wide on 320", 320, 200, 400, 32, 0, 0, 1, 89, 0, 309, 32, 1, 0},
        {"zoomcfg keeps the zoom", 320, 200, 16, 32, 1, 3, 0, 106, 3, 234, 184, 0, 1},
        {"whole cells across", 320, 200, 100, 20, 1, 3, 0, 190, 3, 302, 160, 1, 0},
        {"whole cells both ways", 320, 200, 107, 100, 1, 3, 1, 89, 3, 305, 184, 1, 1},
        {"taller than sh - 5", 320, 200, 10, 196, 0, 0, 1, 89, 0, 99, 189, 0, 1},
        {"sh - 5 tall still has the preview", 320, 200, 10, 195, 0, 0, 0, 100, 0, 110, 189, 0, 1},
        {"wider than sw / 3", 320, 200, 107, 10, 0, 0, 1, 89, 1, 303, 20, 0, 0},
        {"empty character", 320, 200, 0, 0, 0, 1, 0, 90, 3, 90, 0, 0, 0},
    };
    for (auto& c : cases) {
        sw = c.sw;
        sh = c.sh;
        make(1, c.w, c.h);
        zoomcfg = c.zcfg;
        zoom = c.zin;
        edframe = 7;
        scroffx = scroffy = 3;
        viewreset();
        EXPECT_EQ(edframe, 0) << c.name;
        EXPECT_EQ(int(edmode), c.mode) << c.name;
        EXPECT_EQ(ecleft, c.left) << c.name;
        EXPECT_EQ(int(zoom), c.zoom) << c.name;
        EXPECT_EQ(ecxmax, c.xmax) << c.name;
        EXPECT_EQ(ecymax, c.ymax) << c.name;
        EXPECT_EQ(int(scrollxon), c.sx) << c.name;
        EXPECT_EQ(int(scrollyon), c.sy) << c.name;
        EXPECT_EQ(scroffx, 0) << c.name;
        EXPECT_EQ(scroffy, 0) << c.name;
        // Uses the zoom viewreset() left, not the one put in.
        int cell = 1 << zoom;
        if (scrollxon) {
            EXPECT_EQ((ecxmax - ecleft) % cell, 0) << c.name;
        }
        if (scrollyon) {
            EXPECT_EQ(ecymax % cell, 0) << c.name;
        }
    }
}

TEST_F(ViewReset, FitAloneAfterAZoomChange) {
    make(1, 16, 32);
    viewreset();
    // With zoomcfg 0, viewreset() would choose the zoom itself, so viewfit() alone has to fit this
    // one. The height of 32 * 8 = 256 is cut to 184 and still scrolls, yet both offsets return to
    // 0.
    zoom = 3;
    scrollyon = 1;
    scroffy = 4;
    scroffx = 2;
    viewfit();
    EXPECT_EQ(ecleft, 106);
    EXPECT_EQ(ecxmax, 234);
    EXPECT_EQ(ecymax, 184);
    EXPECT_EQ(std::tie(scrollxon, scrollyon), std::make_tuple(char(0), char(1)));
    EXPECT_EQ(std::tie(scroffx, scroffy), std::make_tuple(0, 0));
    // At zoom 0 the character fits, 106 + 16 = 122 across and 32 down, so vertical scrolling must
    // switch off again.
    zoom = 0;
    scroffy = 5;
    viewfit();
    EXPECT_EQ(std::tie(ecxmax, ecymax, scrollyon, scroffy), std::make_tuple(122, 32, char(0), 0));
}

TEST_F(ViewReset, Preview) {
    struct C {
        const char* script;
        int w;
        // For "W5F2" the wait is taken at once: time 5, next operation 1, and frame 0 shown until
        // F2 is reached. A preview that stays off has zeros throughout.
        int on, frm, prt, time;
    } cases[] = {
        {"F3W10", 16, 1, 3, 1, 0},  {"W5F2", 16, 1, 0, 1, 5},
        {"", 16, 0, 0, 0, 0},       {"W5W6", 16, 0, 0, 0, 0},  // no frame operation
        {"F3W10", 400, 0, 0, 0, 0},                            // no room
    };
    for (auto& c : cases) {
        make(4, c.w, 32);
        setscript(0, c.script);
        anistr = 2, anifrm = 9, aniprt = 9, anitime = 9;
        viewreset();
        previewreset();
        EXPECT_EQ(std::tie(anion, anifrm, aniprt, anitime, anistr), std::make_tuple(c.on, c.frm, c.prt, c.time, 0))
            << c.script << " " << c.w;
    }
    // 200 slots of W without an end mark: no frame found, and nothing read past the slots
    make(4, 16, 32);
    std::memset(scrops[0].list, 'W', 200);
    viewreset();
    previewreset();
    EXPECT_EQ(anion, 0);
}

// What the editor does after a load (F4).
TEST_F(ViewReset, ViewAndPreviewAreResetAfterALoad) {
    edframe = 5;
    bytes b = k2header(2, 400, 2, 0, 0, 0, 0, 1);
    put32(b, 0);
    ASSERT_EQ(load(b), 0);
    viewreset();
    previewreset();
    EXPECT_EQ(edframe, 0);
    EXPECT_EQ(edmode, 1);
    EXPECT_EQ(ecleft, 89);
    EXPECT_EQ(anion, 0);
    EXPECT_EQ(scrollxon, 1);

    // 2x2 with script 0 "F0W5": preview on, showing frame 0, next op 1
    anifrm = 9;
    // Loaded over the state of the wide character, so the mode and the preview must both switch
    // back.
    ASSERT_EQ(load(smallv2(k2header(2, 2, 2, 0, 0, 2, 2, 1))), 0);
    viewreset();
    previewreset();
    EXPECT_EQ(edmode, 0);
    EXPECT_EQ(anion, 1);
    EXPECT_EQ(anifrm, 0);
    EXPECT_EQ(aniprt, 1);
}
