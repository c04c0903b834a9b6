// Start-up of the real program: what ends it before the graphics start.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include "support/files.h"
#include "support/k2file.h"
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

// A named file that is there but refused ends the start with the reason,
// so that no save can replace it with the blank character; a name that
// does not exist starts a new character.
TEST(K2Main, RefusedStartFileEndsTheStartAndStaysAsItWas) {
    auto k2 = [](int w, int frames) {
        std::string head(1, char(2));
        for (int v : {w, 1, 0, 0, 1, 1, frames}) {
            head += char(v & 255);
            head += char(v >> 8);
        }
        return head;
    };
    // A K1 file is at most 15360 bytes: one byte more is no CHR file.
    std::string k1(15360, 'P'), notk1(15361, 'P');
    k1[0] = notk1[0] = char(0x89);
    struct C {
        std::string name, bytes, line;
    } const cases[] = {
        {"many.chr", k2(1, 1025), "Unable to load many.chr: 1025 frames (a CHR file holds at most 1024).\n"},
        {"HERO.CHR", k2(512, 1), "Unable to load HERO.CHR: frames 512 pixels wide (the editor takes at most 500).\n"},
        {"dir/pic.png", notk1,
         "Unable to load dir/pic.png: not a CHR file (15361 bytes without a K2 header; a K1 file has at most "
         "15360).\n"},
        {"NOTES.TXT", "Buy milk.\nEggs.\n", "Unable to load NOTES.TXT: not a CHR file (it looks like text).\n"},
        {"pic.png", std::string("\x89PNG\r\n\x1a\n", 8) + std::string(1369, '\0'),
         "Unable to load pic.png: not a CHR file (a PNG image).\n"},
    };
    StartRun refused({}, {});
    ASSERT_EQ(mkdir((refused.dir / "dir").c_str(), 0755), 0);
    k2test::RunOptions o;
    o.cwd = refused.dir.path();
    for (const C& c : cases) {
        ASSERT_TRUE(k2test::write_file(refused.dir / c.name, c.bytes));
        k2test::RunResult r = k2test::run(K2CHR_BIN, {"--headless", "run.k2s", c.name}, o);
        EXPECT_EQ(r.status, 4) << c.name << ": " << r.err;
        EXPECT_EQ(r.out, c.line);
        EXPECT_EQ(k2test::read_file(refused.dir / c.name), c.bytes) << c.name;
    }
    // 15360 bytes are a K1 file: the editor starts on it (and here runs out of script).
    ASSERT_TRUE(k2test::write_file(refused.dir / "k1.chr", k1));
    EXPECT_EQ(k2test::run(K2CHR_BIN, {"--headless", "run.k2s", "k1.chr"}, o).status, 124);

    // A missing name goes on into the editor, which here runs out of script.
    k2test::RunResult n = k2test::run(K2CHR_BIN, {"--headless", "run.k2s", "new.chr"}, o);
    EXPECT_EQ(n.status, 124) << n.err;
}

// An empty file holds nothing to lose: the editor starts a new character
// from the template under its name, and F5 saves it there.
TEST(K2Main, EmptyStartFileIsANewCharacter) {
    StartRun r({}, {});
    ASSERT_TRUE(k2test::write_file(r.dir / "run.k2s", "key f5\nkey esc\nkey y\n"));
    ASSERT_TRUE(k2test::write_file(r.dir / "hero.chr", ""));
    k2test::RunOptions o;
    o.cwd = r.dir.path();
    k2test::RunResult e = k2test::run(K2CHR_BIN, {"--headless", "run.k2s", "hero.chr"}, o);
    EXPECT_EQ(e.status, 0) << e.out << e.err;
    k2test::k2parts k = k2test::readk2(k2test::read_bytes(r.dir / "hero.chr"));
    ASSERT_TRUE(k.ok && k.tailok);
    // the template's character, not an empty K1 one (whose idle frames and
    // scripts are K1's)
    EXPECT_EQ(k.chr.frames, 30);
    EXPECT_EQ(k.chr.idle[0], 0);
    EXPECT_EQ(k.chr.scripts[0], "");
}
