// The celtrim program run on files the tests build.
#include "celtrim.h"
#include "ctsupport.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <thread>

static const std::string banner =
    "K2 CHR Resizing Program - (c) 2000 K2 team\n"
    "==========================================\n";

static const std::string usage =
    "Usage: CELTRIM infile outfile arguments\n"
    "Arguments: [+|-][l|r|t|b][#]\n"
    "Ex. CELTRIM in.chr out.chr -l5 +t8\n"
    " (adds 8 lines to the top, takes 5 away\n"
    " from the left)\n";

// Builds the four lines in the order left, right, top, bottom. All four are printed even for
// amounts of 0, and a removal appears as a negative number.
static std::string adding(long long l, long long r, long long t, long long b) {
    return "Adding " + std::to_string(l) + " columns to the left.\n" + "Adding " + std::to_string(r) +
           " columns to the right.\n" + "Adding " + std::to_string(t) + " rows to the top.\n" + "Adding " +
           std::to_string(b) + " rows to the bottom.\n";
}

// The sizes are compared first, since the unsigned subtraction would wrap round if s were the
// shorter string.
static bool endswith(const std::string& s, const std::string& end) {
    return s.size() >= end.size() && s.compare(s.size() - end.size(), end.size(), end) == 0;
}

// Encodes the pixels with the program's own encoder, to compare with the stream in a file. One
// extra byte follows the pixels but is not counted in the size passed, and the buffer is made for
// the worst case and then cut to the length returned.
static bytes canonical(const bytes& pixels) {
    bytes in = pixels;
    in.push_back(0);
    bytes out(ctencodebound(pixels.size()));
    out.resize(ctencode(in.data(), pixels.size(), out.data()));
    return out;
}

// Gives each test its own directory with in.chr, 3 frames of 16 x 32. The file is written once in
// SetUp, so a test that changes source has to write it again before it runs the program.
class Celtrim : public ::testing::Test {
protected:
    k2test::TempDir td;
    chrfile source = patternchr(16, 32, 3);
    void SetUp() override { k2test::write_file(td / "in.chr", k2test::k2v2(source)); }
    k2test::RunResult run(std::vector<std::string> extra, const runopts& o = {}) {
        std::vector<std::string> args{"in.chr", "out.chr"};
        args.insert(args.end(), extra.begin(), extra.end());
        return runceltrim(td.path(), args, o);
    }
    // The listing expected after a refused run. Comparing the whole directory also catches a
    // temporary file left behind, not just an unwanted out.chr.
    std::vector<std::string> onlysource() const { return {"in.chr"}; }
};

TEST_F(Celtrim, UsageWithFewerThanTwoNames) {
    // Runs without the usual two names, which is why these cases call runceltrim directly instead
    // of the fixture's run.
    for (const auto& args : {std::vector<std::string>{}, std::vector<std::string>{"in.chr"}}) {
        k2test::RunResult r = runceltrim(td.path(), args);
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.out, banner + usage);
    }
    EXPECT_EQ(k2test::list_dir(td.path()), onlysource());
}

TEST_F(Celtrim, ExactOutputOfASuccessfulRun) {
    k2test::RunResult r = run({"+l3", "-b2"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, banner +
                         "Source: in.chr\n"
                         "Destination: out.chr\n" +
                         adding(3, 0, 0, -2) + "Processing...\nDone.\n");
    EXPECT_EQ(r.err, "");
}

// A bad argument ends the run with status 2 before anything is read or
// written; each is named, then the usage follows.
TEST_F(Celtrim, BadArgumentsEndTheRunAndWriteNothing) {
    struct C {
        std::vector<std::string> args;
        std::string lines;
    } const cases[] = {
        {{"-l", "5"}, "-l : invalid argument.\n5 : invalid argument.\n"},
        {{"*l4", "+x4", "+l"}, "*l4 : invalid argument.\n+x4 : invalid argument.\n+l : invalid argument.\n"},
        {{"+l3", "+q1"}, "+q1 : invalid argument.\n"},
        {{"--bogus", "+l3"}, "--bogus : invalid argument.\n"},
    };
    // An existing destination shows that a bad argument is found before the file is opened for
    // writing, even when a good argument such as +l3 comes first.
    k2test::write_file(td / "out.chr", "old");
    for (const C& c : cases) {
        k2test::RunResult r = run(c.args);
        EXPECT_EQ(r.status, 2) << c.lines;
        EXPECT_EQ(r.out, banner + c.lines + usage);
        EXPECT_EQ(k2test::read_file(td / "out.chr"), "old");
        EXPECT_EQ(k2test::list_dir(td.path()), (std::vector<std::string>{"in.chr", "out.chr"}));
    }
}

// --help anywhere prints the usage and the options on standard output.
TEST_F(Celtrim, HelpPrintsTheUsage) {
    for (const auto& args :
         {std::vector<std::string>{"--help"}, std::vector<std::string>{"in.chr", "out.chr", "--help"}}) {
        k2test::RunResult r = runceltrim(td.path(), args);
        EXPECT_EQ(r.status, 0);
        // Just the beginning is compared, because the list of options follows the usage.
        EXPECT_EQ(r.out.substr(0, banner.size() + usage.size()), banner + usage);
        EXPECT_NE(r.out.find("--move-hotspot"), std::string::npos) << r.out;
        EXPECT_EQ(k2test::list_dir(td.path()), onlysource());
    }
}

TEST_F(Celtrim, NoArgumentsRewritesTheSameCharacter) {
    chrfile c = edgechr(4, 2, 2);
    // Each frame has five 7s running on from the first row into the second, then 1, 2 and 255. The
    // program must encode these by its own rules and not copy the stream it read.
    c.px = {7, 7, 7, 7, 7, 1, 2, 255, 7, 7, 7, 7, 7, 1, 2, 255};
    bytes in = k2test::k2v2(c);
    k2test::write_file(td / "in.chr", in);
    ASSERT_EQ(run({}).status, 0);
    bytes out = k2test::read_bytes(td / "out.chr");
    // A run is written as 255, count, value, so five 7s become 255, 5, 7. A single pixel stands
    // for itself, except 255, which must be written as 255, 1, 255. That makes 8 bytes a frame.
    const bytes stream{255, 5, 7, 1, 2, 255, 1, 255, 255, 5, 7, 1, 2, 255, 1, 255};
    // The stream length is a 4-byte number at offset 15, low byte first. Reading one byte is
    // enough because this stream is far shorter than 256 bytes.
    size_t oldlen = in[15];
    ASSERT_EQ(out.size(), in.size() - oldlen + stream.size());
    EXPECT_EQ(bytes(out.begin(), out.begin() + 15), bytes(in.begin(), in.begin() + 15));
    EXPECT_EQ(bytes(out.begin() + 15, out.begin() + 19), (bytes{16, 0, 0, 0}));
    EXPECT_EQ(bytes(out.begin() + 19, out.begin() + 35), stream);
    // What follows the stream must be carried over unchanged, though it may start at another
    // offset if the length of the stream has changed.
    EXPECT_EQ(bytes(out.begin() + 35, out.end()), bytes(in.begin() + 19 + long(oldlen), in.end()));
}

// Each row: arguments, the amounts they give, the status and a line that
// must be printed. The pixels are checked against the source moved by the
// amounts.
struct edgecase {
    const char* name;
    std::vector<std::string> args;
    // The amounts as the program understands the arguments and prints them, before it checks
    // whether the resulting size is possible.
    long long l, r, t, b;
    int status;
    std::string line;
};

// For one edge the later argument replaces the earlier: +l5 +l2 adds 2. The sign in front applies
// to the number behind it, so -l-3 adds 3. A number ends at the first other character, and +tx
// gives 0. Widths must lie within 1 to 65535: 16 + 65519 is the largest that passes, and 16 +
// 65520 is refused.
static const edgecase edgecases[] = {
    {"none", {}, 0, 0, 0, 0, 0, ""},
    {"add3left", {"+l3"}, 3, 0, 0, 0, 0, ""},
    {"drop4top", {"-t4"}, 0, 0, -4, 0, 0, ""},
    {"dropwholewidth", {"-l16"}, -16, 0, 0, 0, 4, "Invalid final CHR width.\n"},
    {"dropwholeheight", {"+l2", "-b32"}, 2, 0, 0, -32, 4, "Invalid final CHR height.\n"},
    {"keeprightmost", {"-l15"}, -15, 0, 0, 0, 0, ""},
    {"laterreplaces", {"+l5", "+l2"}, 2, 0, 0, 0, 0, ""},
    {"minusminusadds", {"-l-3"}, 3, 0, 0, 0, 0, ""},
    {"capitals", {"+L4", "-R1", "+T2", "+B1"}, 4, -1, 2, 1, 0, ""},
    {"removalisnegative", {"-r5"}, 0, -5, 0, 0, 0, "Adding -5 columns to the right.\n"},
    {"widerthan500", {"+r600", "+b480"}, 0, 600, 0, 480, 0, ""},
    {"alledges", {"-l2", "+r3", "+t1", "-b5"}, -2, 3, 1, -5, 0, ""},
    {"decimalforms", {"+l 4", "-r+1", "+tx", "+b2rows"}, 4, -1, 0, 2, 0, ""},
    {"removeall", {"-l8", "-r8"}, -8, -8, 0, 0, 4, "Invalid final CHR width.\n"},
    {"clamped", {"+l99999999999"}, 2147483647, 0, 0, 0, 4, "Invalid final CHR width.\n"},
    {"past16bits", {"+r65520"}, 0, 65520, 0, 0, 4, "Invalid final CHR width.\n"},
    {"largest", {"+r65519", "-b31"}, 0, 65519, 0, -31, 0, ""},
};

class CeltrimEdges : public Celtrim, public ::testing::WithParamInterface<edgecase> {};

// Checks the messages first, then either that nothing was written or that the header, the tail,
// every pixel and the encoding of the result are right.
TEST_P(CeltrimEdges, ResizesEveryFrame) {
    const edgecase& e = GetParam();
    k2test::RunResult r = run(e.args);
    EXPECT_EQ(r.status, e.status) << r.out;
    EXPECT_NE(r.out.find(e.line), std::string::npos) << r.out;
    // The amounts are announced before the size is checked, so these lines are expected from the
    // refused rows too.
    EXPECT_NE(r.out.find(adding(e.l, e.r, e.t, e.b) + "Processing...\n"), std::string::npos) << r.out;
    if (e.status != 0) {
        EXPECT_EQ(k2test::list_dir(td.path()), onlysource()) << "left a file behind";
        EXPECT_EQ(r.out.find("Done."), std::string::npos);
        return;
    }
    EXPECT_TRUE(endswith(r.out, "Done.\n"));
    bytes in = k2test::k2v2(source);
    k2parts out = readk2(k2test::read_bytes(td / "out.chr"));
    ASSERT_TRUE(out.ok);
    const chrfile& n = out.chr;
    ASSERT_EQ(n.w, 16 + e.l + e.r);
    ASSERT_EQ(n.h, 32 + e.t + e.b);
    // Width and height take bytes 1 to 4 and are checked above; bytes 5 to 14 must be those of the
    // source.
    EXPECT_EQ(bytes(out.header.begin() + 5, out.header.end()), bytes(in.begin() + 5, in.begin() + 15))
        << "hotspot and frame count pass through";
    EXPECT_EQ(out.tail, bytes(in.end() - long(out.tail.size()), in.end()));
    // The tail is 16 bytes, four 4-byte lengths and records of 13, 1, 5 and 3 bytes, 54 in all.
    // The fixed sum keeps the comparison above from passing on a tail that is too short.
    EXPECT_EQ(out.tail.size(), 16 + 4 * 4 + 13 + 1 + 5 + 3);
    int bad = 0;
    for (int f = 0; f < n.frames; f++)
        for (int y = 0; y < n.h; y++)
            for (int x = 0; x < n.w; x++) {
                // Maps a pixel of the result back to the source. With +l3, column 3 comes from
                // column 0, while column 2 maps to -1 and must be zero. With -l15, column 0 comes
                // from column 15.
                long long sx = x - e.l, sy = y - e.t;
                bool kept = sx >= 0 && sx < 16 && sy >= 0 && sy < 32;
                uint8_t want = kept ? source.at(f, int(sx), int(sy)) : 0;
                // The counter limits the report to five pixels, since one shifted frame would
                // otherwise print hundreds of lines.
                if (n.at(f, x, y) != want && bad++ < 5) ADD_FAILURE() << "frame " << f << " (" << x << ", " << y << ")";
            }
    // Equal pixels are not enough, as the same pixels can be encoded in several ways; the stream
    // itself must match too.
    EXPECT_EQ(out.stream, canonical(n.px)) << "stream not encoded by the run rules";
}

// The name becomes part of the test's name, so a new row needs a unique one made of letters and
// digits.
INSTANTIATE_TEST_SUITE_P(Table, CeltrimEdges, ::testing::ValuesIn(edgecases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(Celtrim, SourceCannotBeOpened) {
    // A directory can be opened for reading on Linux, so it checks more than a missing name does:
    // it has to be refused with the same message and status.
    mkdir((td / "dir.chr").c_str(), 0755);
    for (const char* name : {"missing.chr", "dir.chr"}) {
        k2test::RunResult r = runceltrim(td.path(), {name, "out.chr", "+l1"});
        EXPECT_EQ(r.status, 2);
        EXPECT_EQ(r.out, banner + "Unable to open " + name + ". Aborting.\n");
        EXPECT_FALSE(k2test::file_exists(td / "out.chr"));
    }
}

TEST_F(Celtrim, DestinationCannotBeCreated) {
    mkdir((td / "dir.chr").c_str(), 0755);
    for (const char* name : {"nodir/out.chr", "dir.chr", ""}) {
        k2test::RunResult r = runceltrim(td.path(), {"in.chr", name, "+l1"});
        EXPECT_EQ(r.status, 3);
        // The source line is printed already, but "Processing..." is not: the destination is tried
        // after the source has been opened and before any work is done.
        EXPECT_EQ(r.out, banner + "Source: in.chr\nUnable to open " + name + ". Aborting.\n");
    }
    EXPECT_EQ(k2test::list_dir(td.path()), (std::vector<std::string>{"dir.chr", "in.chr"}));
}

// A destination its owner made read-only is refused like one that cannot
// be created, and stays as it was. Root may write anything, so the tool
// runs as another user.
TEST_F(Celtrim, ReadOnlyDestinationIsRefused) {
    // Other users may create files in this directory, so the refusal has to come from the mode of
    // ro.chr itself. A program that wrote a new file and renamed it over the old one would get
    // past that mode.
    ASSERT_EQ(chmod(td.path().c_str(), 0777), 0);
    ASSERT_EQ(chmod((td / "in.chr").c_str(), 0644), 0);
    k2test::write_file(td / "ro.chr", bytes(10, 7));
    ASSERT_EQ(chmod((td / "ro.chr").c_str(), 0444), 0);
    runopts o;
    // The build tree may lie where that user cannot reach: it runs a copy.
    k2test::TempDir bin;
    // File modes do not hold root back. For any other user the program runs as it is, without the
    // copy.
    if (geteuid() == 0) {
        o.uid = 65534;
        o.program = bin / "celtrim";
        k2test::write_file(o.program, k2test::read_bytes(CELTRIM_BIN));
        ASSERT_EQ(chmod(o.program.c_str(), 0755), 0);
        ASSERT_EQ(chmod(bin.path().c_str(), 0755), 0);
    }
    k2test::RunResult r = runceltrim(td.path(), {"in.chr", "ro.chr", "+l1"}, o);
    EXPECT_EQ(r.status, 3);
    EXPECT_EQ(r.out, banner + "Source: in.chr\nUnable to open ro.chr. Aborting.\n");
    EXPECT_EQ(k2test::read_bytes(td / "ro.chr"), bytes(10, 7));
    EXPECT_EQ(k2test::list_dir(td.path()), (std::vector<std::string>{"in.chr", "ro.chr"}));
}

TEST_F(Celtrim, OnlyK2Version2IsTaken) {
    bytes v1 = k2test::k2v2(source);
    v1[0] = 1;
    bytes k1a(15360, 0), k1b(15360, 3);
    k1b[0] = 1;
    // Four files that are not version 2: the first byte changed to 1, two files of 15360 bytes
    // without the header, and an empty one. The destination could be opened in each case, yet no
    // out.chr may remain.
    for (const bytes& file : {v1, k1a, k1b, bytes{}}) {
        k2test::write_file(td / "in.chr", file);
        k2test::RunResult r = run({"+l1"});
        EXPECT_EQ(r.status, 6);
        EXPECT_TRUE(endswith(r.out, "Processing...\nin.chr is not a valid K2 CHR file.\n")) << r.out;
        EXPECT_EQ(k2test::list_dir(td.path()), onlysource());
    }
}

TEST_F(Celtrim, SourceEndingEarlyIsRefused) {
    chrfile c = patternchr(5, 3, 2);
    bytes full = k2test::k2v2(c);
    // Tries every shorter length from 0 to one byte less than the file, so the cut falls in the
    // header, the stream, the tail and its records in turn.
    for (size_t cut = 0; cut < full.size(); cut++) {
        k2test::write_file(td / "in.chr", bytes(full.begin(), full.begin() + long(cut)));
        k2test::RunResult r = run({});
        EXPECT_EQ(r.status, 6) << "cut at " << cut;
        EXPECT_TRUE(endswith(r.out, "in.chr is not a valid K2 CHR file.\n")) << cut;
        EXPECT_EQ(k2test::list_dir(td.path()), onlysource()) << cut;
    }
    k2test::write_file(td / "in.chr", full);
    // The uncut file passes, which shows that the refusals above came from the cut alone.
    EXPECT_EQ(run({}).status, 0);
}

// A pipe or a device is read only as far as its character goes: endless
// zeros are refused at once, and a character followed by endless bytes
// is taken as it stands.
TEST_F(Celtrim, EndlessSourcesAreReadOnlyAsFarAsTheCharacter) {
    k2test::RunResult z = runceltrim(td.path(), {"/dev/zero", "out.chr"});
    EXPECT_EQ(z.status, 6);
    EXPECT_TRUE(endswith(z.out, "/dev/zero is not a valid K2 CHR file.\n")) << z.out;

    const std::string fifo = td / "fifo";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    struct sigaction ign = {}, old = {};
    // When the reader closes the pipe, the next write raises SIGPIPE, which would end the whole
    // test process. Ignored, it makes write return -1 and the loop stops.
    ign.sa_handler = SIG_IGN;
    sigaction(SIGPIPE, &ign, &old);
    const bytes chr = k2test::k2v2(source);
    // Opening a pipe for writing waits for a reader, so it needs a thread of its own; in the main
    // thread the test would block before celtrim started.
    std::thread writer([&] {
        int fd = open(fifo.c_str(), O_WRONLY);
        if (fd < 0) return;
        bool ok = write(fd, chr.data(), chr.size()) == ssize_t(chr.size());
        const bytes more(65536, 0);
        while (ok) ok = write(fd, more.data(), more.size()) > 0;  // until celtrim stops reading
        close(fd);
    });
    k2test::RunResult r = runceltrim(td.path(), {"fifo", "piped.chr", "+l1"});
    // The thread must be finished before the old SIGPIPE handling comes back, as it may still be
    // writing until then.
    writer.join();
    sigaction(SIGPIPE, &old, nullptr);
    EXPECT_EQ(r.status, 0) << r.out;
    ASSERT_EQ(run({"+l1"}).status, 0);  // the same character from its file
    EXPECT_EQ(k2test::read_bytes(td / "piped.chr"), k2test::read_bytes(td / "out.chr"));
}

TEST_F(Celtrim, StreamWithTooFewPixelsIsRefused) {
    bytes file = k2test::k2v2(source);
    // Byte 13 is the low byte of the frame count. Four frames need 4 * 512 = 2048 pixels, but the
    // stream gives 1536.
    file[13] = 4;  // the stream holds three frames
    k2test::write_file(td / "in.chr", file);
    EXPECT_EQ(run({}).status, 6);

    // A stream holding more pixels than the header says fills the frames
    // and drops the rest.
    file[13] = 2;
    k2test::write_file(td / "in.chr", file);
    ASSERT_EQ(run({}).status, 0);
    k2parts out = readk2(k2test::read_bytes(td / "out.chr"));
    ASSERT_TRUE(out.ok);
    EXPECT_EQ(out.chr.px, bytes(source.px.begin(), source.px.begin() + 2 * 16 * 32));
    // The tail is found by the stored length of the stream, not by where decoding stopped;
    // otherwise the codes of the third frame would be taken for it.
    EXPECT_EQ(out.tail, bytes(file.end() - long(out.tail.size()), file.end()));
}

TEST_F(Celtrim, ScriptRecordsPassThroughWhole) {
    // A record longer than 16 bits can count, and one of negative length.
    source.scripts[2] = std::string(70000, 'W');
    bytes file = k2test::k2v2(source);
    k2test::write_file(td / "in.chr", file);
    ASSERT_EQ(run({"+t1"}).status, 0);
    k2parts out = readk2(k2test::read_bytes(td / "out.chr"));
    EXPECT_EQ(out.tail, bytes(file.end() - long(out.tail.size()), file.end()));
    // The third record holds the 70000 characters and a closing byte. A 16-bit length would come
    // out as 70001 - 65536 = 4465.
    EXPECT_EQ(out.tail.size(), 16 + 4 * 4 + 13 + 1 + 70001 + 3);

    source.scripts[2] = "";
    file = k2test::k2v2(source);
    size_t rec3 = file.size() - 4 - 3;  // the length of the last record
    // This is the high byte of a 4-byte length. Setting its top bit makes the length negative as a
    // signed number, and the file must be refused.
    file[rec3 + 3] = 0x80;
    k2test::write_file(td / "in.chr", file);
    EXPECT_EQ(run({}).status, 6);
}

TEST_F(Celtrim, CharacterTooLargeIsOutOfMemory) {
    chrfile c = edgechr(1, 1, 65535);
    c.px.assign(65535, 4);
    k2test::write_file(td / "in.chr", k2test::k2v2(c));
    runopts o;
    o.mayfailalloc = true;
    // Both sides become 65535, which still passes the size check, so the run gets as far as asking
    // for memory. One frame alone would take 65535 * 65535 = 4294836225 bytes.
    k2test::RunResult r = run({"+r65534", "+b65534"}, o);
    EXPECT_EQ(r.status, 5);
    EXPECT_TRUE(endswith(r.out, adding(0, 65534, 0, 65534) + "Processing...\nOut of memory.\n"));
    EXPECT_EQ(k2test::list_dir(td.path()), onlysource());
}

TEST_F(Celtrim, EmptyCharacterGetsItsOneCode) {
    // A source of width 0 has no pixels but is accepted, since it is the final width that counts:
    // 0 + 2 columns, 5 rows and 2 frames give 20 zero pixels.
    chrfile c = edgechr(0, 5, 2);
    bytes file = k2test::k2v2(c);
    k2test::write_file(td / "in.chr", file);
    ASSERT_EQ(run({"+r2"}).status, 0);
    k2parts out = readk2(k2test::read_bytes(td / "out.chr"));
    ASSERT_TRUE(out.ok);
    EXPECT_EQ(out.chr.w, 2);
    EXPECT_EQ(out.chr.px, bytes(20, 0));

    c.frames = 0;
    k2test::write_file(td / "in.chr", k2test::k2v2(c));
    ASSERT_EQ(run({"+r2"}).status, 0);
    out = readk2(k2test::read_bytes(td / "out.chr"));
    // Without frames there is nothing to encode, yet the stream is not empty: it consists of a
    // single 0.
    EXPECT_EQ(out.stream, bytes{0});
}

TEST_F(Celtrim, SourceMayBeTheDestination) {
    // The source has to be read before the destination is overwritten, because both are the same
    // file.
    k2test::RunResult r = runceltrim(td.path(), {"in.chr", "in.chr", "+l1", "-t2"});
    ASSERT_EQ(r.status, 0);
    k2parts out = readk2(k2test::read_bytes(td / "in.chr"));
    ASSERT_TRUE(out.ok);
    EXPECT_EQ(out.chr.w, 17);
    EXPECT_EQ(out.chr.h, 30);
    // One column added and two rows removed: the pixel at (1, 0) of the last frame was at (0, 2)
    // before.
    EXPECT_EQ(out.chr.at(2, 1, 0), source.at(2, 0, 2));
    EXPECT_EQ(k2test::list_dir(td.path()), onlysource());
}

TEST_F(Celtrim, WritesThroughALinkAndKeepsTheMode) {
    k2test::write_file(td / "real.chr", bytes{1, 2, 3});
    chmod((td / "real.chr").c_str(), 0640);
    symlink("real.chr", (td / "out.chr").c_str());
    ASSERT_EQ(run({"+l1"}).status, 0);
    struct stat st;
    // lstat looks at the link itself, which must still be a link; stat below looks at the file
    // behind it, whose mode must have survived. Replacing out.chr by a new file would fail both
    // checks.
    ASSERT_EQ(lstat((td / "out.chr").c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode));
    ASSERT_EQ(stat((td / "real.chr").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0640u);
    EXPECT_EQ(readk2(k2test::read_bytes(td / "real.chr")).chr.w, 17);
}

// Writes cut off at points of the output: the old destination stays as it
// was, nothing else is left, and "Done." is never printed.
TEST_F(Celtrim, FailedWritesAreReported) {
    // Noise hardly compresses, which keeps the output above 8192 bytes, so that the limits around
    // 4096 fall in the middle of it.
    source = noisychr(64, 64, 3, 7);
    k2test::write_file(td / "in.chr", k2test::k2v2(source));
    ASSERT_EQ(run({"+l1"}).status, 0);
    const long long size = (long long)k2test::read_bytes(td / "out.chr").size();
    ASSERT_GT(size, 8192);
    const bytes old{9, 9, 9};
    const std::vector<std::string> both{"in.chr", "out.chr"};
    // The limits stop the output at its first byte, inside the header, at its end (15), after the
    // stream length (19), around 4096 bytes and one byte before the end, where just the last write
    // fails.
    for (long long limit : {0LL, 7LL, 15LL, 19LL, 4095LL, 4096LL, 4097LL, size - 1}) {
        for (bool existed : {false, true}) {
            // The previous round may have left an out.chr, which has to go before the case without
            // a destination is tried.
            unlink((td / "out.chr").c_str());
            if (existed) k2test::write_file(td / "out.chr", old);
            runopts o;
            o.fsizelimit = limit;
            k2test::RunResult r = run({"+l1"}, o);
            EXPECT_EQ(r.status, 7) << "limit " << limit;
            EXPECT_TRUE(endswith(r.out, "Processing...\nUnable to write out.chr. Aborting.\n")) << r.out;
            if (existed) {
                EXPECT_EQ(k2test::read_bytes(td / "out.chr"), old) << limit;
                EXPECT_EQ(k2test::list_dir(td.path()), both) << limit;
            } else {
                EXPECT_EQ(k2test::list_dir(td.path()), onlysource()) << limit;
            }
        }
    }
    runopts fits;
    // A limit of exactly the output size must succeed, so the program may not need more room than
    // the finished file takes.
    fits.fsizelimit = size;
    EXPECT_EQ(run({"+l1"}, fits).status, 0);
    EXPECT_EQ((long long)k2test::read_bytes(td / "out.chr").size(), size);
}

TEST_F(Celtrim, FullDeviceIsAFailedWrite) {
    // /dev/full opens normally and fails every write with "no space", so the error shows up in
    // writing and gives status 7, not the 3 of a failed open.
    k2test::RunResult r = runceltrim(td.path(), {"in.chr", "/dev/full"});
    EXPECT_EQ(r.status, 7);
    EXPECT_TRUE(endswith(r.out, "Unable to write /dev/full. Aborting.\n"));
}

TEST_F(Celtrim, LostMessagesAreAFailure) {
    runopts o;
    o.stdoutpath = "/dev/full";
    // The character is written completely, but its messages could not be delivered; the separate
    // status tells this from a failed write of the file.
    EXPECT_EQ(run({"+l1"}, o).status, 8);
    EXPECT_EQ(readk2(k2test::read_bytes(td / "out.chr")).chr.w, 17);
}

// Frames go through a ring of a few frames between decoding and encoding:
// many small frames, and frames larger than the ring's megabyte.
TEST_F(Celtrim, FramesComeBackInOrderThroughTheRing) {
    // The first shape has 200 frames of 64 bytes. The second has 1100000 bytes a frame, more than
    // the 1048576 of a megabyte, so even one frame exceeds the ring's usual size.
    struct {
        int w, h, frames;
    } shapes[] = {{8, 8, 200}, {1100, 1000, 3}};
    for (const auto& sh : shapes) {
        source = noisychr(sh.w, sh.h, sh.frames, 11);
        // The frame number goes into pixel (1, 1), which lies inside the part that is kept and
        // ends up at (2, 0). There are at most 200 frames, so the number fits a byte without
        // repeating.
        for (int f = 0; f < sh.frames; f++)  // a mark that tells the frames apart
            source.px[size_t(f) * sh.w * sh.h + sh.w + 1] = uint8_t(f);
        k2test::write_file(td / "in.chr", k2test::k2v2(source));
        ASSERT_EQ(run({"+l1", "-t1", "-r2", "+b1"}).status, 0);
        k2parts out = readk2(k2test::read_bytes(td / "out.chr"));
        ASSERT_TRUE(out.ok);
        const chrfile& n = out.chr;
        ASSERT_EQ(n.w, sh.w - 1);
        ASSERT_EQ(n.h, sh.h);
        int bad = 0;
        for (int f = 0; f < n.frames; f++)
            for (int y = 0; y < n.h; y++)
                for (int x = 0; x < n.w; x++) {
                    int sx = x - 1, sy = y + 1;
                    // The right edge needs no test: x is at most w - 2, so sx is at most w - 3 and
                    // stays clear of the two columns removed.
                    bool kept = sx >= 0 && sy < sh.h;
                    uint8_t want = kept ? source.at(f, sx, sy) : 0;
                    if (n.at(f, x, y) != want && bad++ < 5)
                        ADD_FAILURE() << sh.w << "x" << sh.h << " frame " << f << " (" << x << ", " << y << ")";
                }
        EXPECT_EQ(out.stream, canonical(n.px));
    }
}

// With --move-hotspot the hotspot moves with the pixels added or removed
// at the left and top and is clipped to the new frame; without it, it
// stays (the right and bottom never move it).
TEST_F(Celtrim, MoveHotspotMovesItWithThePixels) {
    struct C {
        std::vector<std::string> args;
        // Order is x, y, width, height. For -l6 -t10 the corner moves to (-2, -4), so 2 columns
        // and 4 rows are cut off and (0, 0, 6, 6) remains. For +l8 -r12 the x of 12 equals the new
        // width, which leaves a width of 0.
        int hot[4];  // from (4, 6, 8, 10) on 16 x 32
    } const cases[] = {
        {{"+l3", "+t2"}, {4, 6, 8, 10}},
        {{"+l3", "+t2", "--move-hotspot"}, {7, 8, 8, 10}},
        {{"--move-hotspot", "-l2", "-t1"}, {2, 5, 8, 10}},
        {{"--move-hotspot", "-l6", "-t10"}, {0, 0, 6, 6}},    // clipped at the left and top
        {{"--move-hotspot", "+l8", "-r12"}, {12, 6, 0, 10}},  // at the right: 12 wide
        {{"--move-hotspot", "-b25"}, {4, 6, 8, 1}},           // at the bottom: 7 high
        {{"--move-hotspot", "+r5", "+b5"}, {4, 6, 8, 10}},
    };
    source.hx = 4;
    source.hy = 6;
    source.hw = 8;
    source.hh = 10;
    k2test::write_file(td / "in.chr", k2test::k2v2(source));
    for (const C& c : cases) {
        std::string what;
        for (const std::string& a : c.args) what += a + " ";
        k2test::RunResult r = run(c.args);
        ASSERT_EQ(r.status, 0) << what << r.out;
        k2parts out = readk2(k2test::read_bytes(td / "out.chr"));
        ASSERT_TRUE(out.ok) << what;
        EXPECT_EQ(std::vector<int>({out.chr.hx, out.chr.hy, out.chr.hw, out.chr.hh}),
                  std::vector<int>(c.hot, c.hot + 4))
            << what;
    }
}

// A result the editor cannot open is written, with a warning on standard
// error naming the editor's limits.
TEST_F(Celtrim, WarnsOfFramesTheEditorCannotOpen) {
    source = patternchr(24, 8, 2);
    k2test::write_file(td / "in.chr", k2test::k2v2(source));
    struct C {
        const char* arg;
        // The source is 24 x 8, so +l476 and +b492 reach exactly 500 and stay silent, while one
        // more on either side gives 501.
        bool warns;
    } const cases[] = {{"+l476", false}, {"+l477", true}, {"+b493", true}, {"+b492", false}};
    for (const C& c : cases) {
        k2test::RunResult r = run({c.arg});
        // The warning leaves the status at 0 and the file is written, so a caller that looks at
        // the status alone will not notice it.
        EXPECT_EQ(r.status, 0) << c.arg;
        EXPECT_TRUE(endswith(r.out, "Done.\n")) << c.arg;
        if (c.warns) {
            EXPECT_NE(r.err.find("celtrim: warning: the editor cannot open the result"), std::string::npos) << r.err;
            EXPECT_NE(r.err.find("at most 500 x 500 pixels, at most 1024 of them"), std::string::npos) << r.err;
            EXPECT_NE(r.err.find("the engine may take it"), std::string::npos) << r.err;
        } else {
            EXPECT_EQ(r.err, "") << c.arg;
        }
    }
    k2test::RunResult r = run({"+l477"});
    EXPECT_NE(r.err.find("2 frames of 501 x 8 pixels"), std::string::npos) << r.err;
}
