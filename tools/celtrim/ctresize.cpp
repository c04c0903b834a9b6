// Decoding the source into the new frames and encoding them. Added columns
// and rows are 0, removed ones are decoded and dropped. The encoding runs
// on a second thread behind the decoding, through a ring of a few frames.
#include "celtrim.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <system_error>
#include <thread>

namespace {

struct layout {
    size_t width, height;     // source frame
    size_t nwidth, nheight;   // new frame
    int64_t tadd;
    size_t x0;                // first new column taken from the source
    size_t left, kept, right; // source columns dropped, kept, dropped
};

layout makelayout(const ctsource &src, uint32_t nwidth, uint32_t nheight, const ctamounts &a)
{
    layout l;
    l.width = src.width;
    l.height = src.height;
    l.nwidth = nwidth;
    l.nheight = nheight;
    l.tadd = a.tadd;
    // New columns [x0, x1) take source columns [x0 - ladd, x1 - ladd).
    int64_t x0 = std::clamp<int64_t>(a.ladd, 0, nwidth);
    int64_t x1 = std::clamp<int64_t>(a.ladd + int64_t(src.width), x0, nwidth);
    l.x0 = size_t(x0);
    l.kept = size_t(x1 - x0);
    l.left = std::min<size_t>(l.width, size_t(x0 - a.ladd));
    l.right = l.width - l.left - l.kept;
    return l;
}

bool decodeframe(ctdecoder *dec, const layout &l, uint8_t *nframe, uint8_t *scratch)
{
    // Rows added at the top and the bottom.
    int64_t top = std::clamp<int64_t>(l.tadd, 0, int64_t(l.nheight));
    int64_t bottom = std::clamp<int64_t>(l.tadd + int64_t(l.height), top, int64_t(l.nheight));
    memset(nframe, 0, size_t(top) * l.nwidth);
    memset(nframe + size_t(bottom) * l.nwidth, 0, (l.nheight - size_t(bottom)) * l.nwidth);
    for (size_t sy = 0; sy < l.height; sy++) {
        int64_t y = int64_t(sy) + l.tadd;
        if (y < 0 || y >= int64_t(l.nheight)) {
            if (!ctdecodeto(dec, scratch, l.width))
                return false;
            continue;
        }
        uint8_t *row = nframe + size_t(y) * l.nwidth;
        memset(row, 0, l.x0); // columns added at the left and the right
        memset(row + l.x0 + l.kept, 0, l.nwidth - l.x0 - l.kept);
        if (!ctdecodeto(dec, scratch, l.left) || !ctdecodeto(dec, row + l.x0, l.kept) ||
            !ctdecodeto(dec, scratch, l.right))
            return false;
    }
    return true;
}

constexpr uint32_t failed = UINT32_MAX; // frame counts stop at 65535
constexpr size_t handpiece = size_t(1) << 20;

// The decoding thread, which has less to do, writes the stream of the
// frames encoded so far.
void handmade(const std::atomic<size_t> &made, ctencoder *enc, const ctsink *sink)
{
    size_t m = made.load(std::memory_order_acquire);
    if (sink && m - enc->handed >= handpiece) {
        sink->put(sink->ctx, enc->out + enc->handed, m - enc->handed);
        enc->handed = m;
    }
}

} // namespace

size_t ctringframes(uint32_t frames, size_t nframesize)
{
    // About a megabyte, so that the frames are still in the cache when
    // they are encoded; two at least, so that both threads have work.
    const size_t want = size_t(1) << 20;
    size_t k = nframesize > 0 ? want / nframesize : frames;
    k = std::clamp<size_t>(k, 2, 64);
    return std::min<size_t>(k, frames);
}

bool ctresizeencode(const ctsource &src, uint32_t nwidth, uint32_t nheight, const ctamounts &a,
                    uint8_t *ring, size_t slots, uint8_t *scratch, ctencoder *enc,
                    const ctsink *sink)
{
    const layout l = makelayout(src, nwidth, nheight, a);
    const size_t nframesize = l.nwidth * l.nheight;
    auto slot = [&](uint32_t f) { return ring + (f % slots) * nframesize; };
    ctdecoder dec;
    dec.stream = src.stream;
    dec.len = src.streamlen;

    std::atomic<uint32_t> ready{0};   // frames decoded, or `failed`
    std::atomic<uint32_t> encoded{0}; // frames encoded
    std::atomic<size_t> made{0};      // stream bytes of the frames encoded
    auto encodeall = [&] {
        for (uint32_t f = 0; f < src.frames; f++) {
            uint32_t r;
            while ((r = ready.load(std::memory_order_acquire)) <= f)
                ready.wait(r, std::memory_order_acquire);
            if (r == failed)
                return;
            ctencpush(enc, slot(f), nframesize);
            made.store(enc->len, std::memory_order_release);
            encoded.store(f + 1, std::memory_order_release);
            encoded.notify_one();
        }
    };
    std::thread encoder;
    if (src.frames > 1) {
        try {
            encoder = std::thread(encodeall);
        } catch (const std::system_error &) {
            // no second thread: each frame is encoded after its decoding
        }
    }
    if (!encoder.joinable()) {
        for (uint32_t f = 0; f < src.frames; f++) {
            if (!decodeframe(&dec, l, slot(f), scratch))
                return false;
            ctencpush(enc, slot(f), nframesize);
        }
        return true;
    }

    bool ok = true;
    for (uint32_t f = 0; f < src.frames && ok; f++) {
        // Wait for the slot of this frame to be encoded, writing meanwhile.
        for (uint32_t e; (e = encoded.load(std::memory_order_acquire)) + slots <= f;) {
            handmade(made, enc, sink);
            encoded.wait(e, std::memory_order_acquire);
        }
        ok = decodeframe(&dec, l, slot(f), scratch);
        ready.store(ok ? f + 1 : failed, std::memory_order_release);
        ready.notify_one();
        handmade(made, enc, sink);
    }
    // Then it goes on writing while the encoding ends.
    for (uint32_t e; ok && (e = encoded.load(std::memory_order_acquire)) < src.frames;) {
        handmade(made, enc, sink);
        encoded.wait(e, std::memory_order_acquire);
    }
    encoder.join();
    return ok;
}
