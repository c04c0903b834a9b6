// The sample character, written straight in the K2 version-2 layout:
// version 2, seven 16-bit header fields, the run-length pixel stream with
// its 32-bit length, four 32-bit idle frames, four script records.
#include <cstdio>

#include "figure.h"
#include "sample.h"

namespace art {

namespace {

void put16(std::string& s, int v) {
    s += char(v & 255);
    s += char((v >> 8) & 255);
}

void put32(std::string& s, int64_t v) {
    put16(s, int(v & 0xFFFF));
    put16(s, int((v >> 16) & 0xFFFF));
}

// Runs of at most 254; 255 always as a run code; runs of 1 to 3 of any
// other value as literal bytes.
std::string encode(const std::vector<uint8_t>& px) {
    std::string s;
    for (size_t i = 0; i < px.size();) {
        uint8_t v = px[i];
        size_t n = 1;
        while (n < 254 && i + n < px.size() && px[i + n] == v) ++n;
        if (v != 255 && n <= 3) {
            s.append(n, char(v));
        } else {
            s += char(255);
            s += char(n);
            s += char(v);
        }
        i += n;
    }
    return s;
}

// Step, stand, the other step, stand: 15 hundredths of a second each.
std::string walkscript(int first) {
    char t[64];
    std::snprintf(t, sizeof t, "F%dW15F%dW15F%dW15F%dW15", first + 1, first, first + 2, first);
    return t;
}

}  // namespace

std::string walkerchr() {
    const Facing order[] = {Facing::down, Facing::up, Facing::right, Facing::left};
    std::vector<uint8_t> px;
    for (Facing f : order)
        for (int step = 0; step < 3; ++step) {
            std::vector<uint8_t> fr = figure(f, step);
            px.insert(px.end(), fr.begin(), fr.end());
        }
    const int down = 0, up = 3, right = 6, left = 9;
    const int frames = 12;

    std::string s(1, char(2));
    for (int v : {kFrameW, kFrameH, 4, 16, 16, 16, frames}) put16(s, v);  // hotspot 4, 16, 16 x 16
    std::string stream = encode(px);
    put32(s, int64_t(stream.size()));
    s += stream;
    for (int idle : {left, right, up, down}) put32(s, idle);
    for (int first : {left, right, up, down}) {
        std::string t = walkscript(first);
        put32(s, int64_t(t.size()) + 1);
        s += t;
        s += char(0);
    }
    return s;
}

}  // namespace art
