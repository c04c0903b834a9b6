// Running the celtrim binary on files the tests build.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "support/files.h"
#include "support/k2file.h"
#include "support/run.h"

using k2test::bytes;
using k2test::chrfile;
using k2test::k2parts;
using k2test::readk2;

struct runopts {
    long long fsizelimit = -1;  // soft RLIMIT_FSIZE in the child, -1: none
    std::string stdoutpath;     // send standard output to this file instead
    bool mayfailalloc = false;  // a sanitizer build returns null for huge blocks
    int uid = -1;               // run as this user (and group), -1: as we are
    std::string program;        // the binary to run ("": CELTRIM_BIN)
};

// Runs CELTRIM_BIN with `args` in directory `dir`.
k2test::RunResult runceltrim(const std::string& dir, const std::vector<std::string>& args, const runopts& opts = {});

// A character of the given size whose hotspot, idle frames and scripts
// hold values at the edges of what the format allows, and no pixels.
chrfile edgechr(int width, int height, int frames);
// The same with a pattern that has runs, lone pixels and pixels of value
// 255.
chrfile patternchr(int width, int height, int frames);
// The same with noise, so that its stream is about as long as its pixels.
chrfile noisychr(int width, int height, int frames, unsigned seed);
