// Running the celtrim binary on files the tests build.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

using bytes = std::vector<uint8_t>;

struct runresult {
    int status = -1; // exit status, or 128 + signal
    std::string out; // standard output
};

struct runopts {
    long long fsizelimit = -1; // soft RLIMIT_FSIZE in the child, -1: none
    std::string stdoutpath;    // send standard output to this file instead
    bool mayfailalloc = false; // a sanitizer build returns null for huge blocks
    int uid = -1;              // run as this user (and group), -1: as we are
    std::string program;       // the binary to run ("": CELTRIM_BIN)
};

// Runs CELTRIM_BIN with `args` in directory `dir`.
runresult runceltrim(const std::string &dir, const std::vector<std::string> &args,
                     const runopts &opts = {});

// A K2 character to build source files from.
struct testchr {
    int width = 0, height = 0, frames = 0;
    int16_t hotspot[4] = {3, -5, 9999, -999};
    int32_t idle[4] = {15, 10, 5, 0};
    std::string scripts[4] = {"F16W10F17W10", "", "F1W5", "F7"};
    bytes pixels; // frames x height x width
    uint8_t at(int f, int x, int y) const { return pixels[size_t((f * height + y) * width + x)]; }
};

// A character of the given size with a pattern that has runs, lone pixels
// and pixels of value 255.
testchr patternchr(int width, int height, int frames);
// The same with noise, so that its stream is about as long as its pixels.
testchr noisychr(int width, int height, int frames, unsigned seed);

// A K2 version-2 file of the character. Its stream is written plainly (one
// byte a pixel, 255 as a run code of one), not as celtrim would write it.
bytes k2file(const testchr &c);

// Reading a file celtrim wrote.
struct k2parts {
    bytes header;  // 15 bytes
    bytes stream;
    bytes tail;    // idle frames and script records
    testchr chr;   // sizes and decoded pixels
    bool ok = false;
};
k2parts readk2(const bytes &file);

bytes readbytes(const std::string &path);
void writebytes(const std::string &path, const bytes &data);
bool exists(const std::string &path);
std::vector<std::string> listdir(const std::string &dir);

// A fresh directory removed at the end of the test.
class tempdir {
  public:
    tempdir();
    ~tempdir();
    const std::string &path() const { return dir; }
    std::string operator/(const std::string &name) const { return dir + "/" + name; }

  private:
    std::string dir;
};
