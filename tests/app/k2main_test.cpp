// Start-up of the real program: what ends it before the graphics start.
#include <gtest/gtest.h>
#include "support/files.h"
#include "support/run.h"

namespace {

struct StartRun {
    k2test::TempDir dir;
    k2test::RunResult r;
    StartRun(const std::string& cfg, std::vector<std::string> args) {
        EXPECT_TRUE(k2test::write_file(dir / "run.k2s", "# no input\n"));
        if (!cfg.empty()) {
            EXPECT_TRUE(k2test::write_file(dir / "k2chr.cfg", cfg));
        }
        args.insert(args.begin(), {"--headless", "run.k2s"});
        k2test::RunOptions o;
        o.cwd = dir.path();
        o.timeout_ms = 30000;
        r = k2test::run(K2CHR_BIN, args, o);
    }
};

}  // namespace

TEST(K2Main, TwentyMegabyteLimit) {
    StartRun too("FRAMES = 83\nWIDTH = 500\nHEIGHT = 500\n", {});
    EXPECT_EQ(too.r.status, 3) << too.r.err;
    EXPECT_EQ(too.r.out, "Target character is too large.\nReduce the size to less than 20MB.\n");

    StartRun fits("FRAMES = 82\nWIDTH = 500\nHEIGHT = 500\n", {});
    EXPECT_NE(fits.r.status, 3) << fits.r.err;
    EXPECT_EQ(fits.r.out.find("too large"), std::string::npos) << fits.r.out;
}

TEST(K2Main, LongNamesAreRefusedBeforeTheGraphics) {
    const std::string n75(75, 'n'), n76(76, 'b');
    StartRun file({}, {"-vvesa", n75, "-boff"});
    EXPECT_EQ(file.r.status, 4);
    EXPECT_EQ(file.r.out, "File name too long (at most 74 characters): " + n75 + "\n");

    StartRun backup({}, {"-bf" + n76});
    EXPECT_EQ(backup.r.status, 4);
    EXPECT_EQ(backup.r.out, "Backup file name too long (at most 75 characters): -bf" + n76 + "\n");
}

// A named file that is there but refused (here 1025 frames, which frame
// insertion can make) ends the start, so that no save can replace it with
// the blank character; a name that does not exist starts a new character.
TEST(K2Main, RefusedStartFileEndsTheStartAndStaysAsItWas) {
    std::string head(1, char(2));
    for (int v : {1, 1, 0, 0, 1, 1, 1025}) {
        head += char(v & 255);
        head += char(v >> 8);
    }
    StartRun refused({}, {"many.chr"});
    ASSERT_TRUE(k2test::write_file(refused.dir / "many.chr", head));
    k2test::RunOptions o;
    o.cwd = refused.dir.path();
    k2test::RunResult r = k2test::run(K2CHR_BIN, {"--headless", "run.k2s", "many.chr"}, o);
    EXPECT_EQ(r.status, 4) << r.err;
    EXPECT_EQ(r.out, "Unable to load many.chr: not a CHR file this editor can read.\n");
    EXPECT_EQ(k2test::read_file(refused.dir / "many.chr"), head);

    // A missing name goes on into the editor, which here runs out of script.
    k2test::RunResult n = k2test::run(K2CHR_BIN, {"--headless", "run.k2s", "new.chr"}, o);
    EXPECT_EQ(n.status, 124) << n.err;
}
