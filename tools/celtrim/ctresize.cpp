// Decoding the source into the new frames and encoding them. Added columns
// and rows are 0, removed ones are decoded and dropped. The encoding runs
// on other threads behind the decoding, frames side by side, through a
// ring of a few frames.
#include "celtrim.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstring>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

namespace {

// A count that threads wait on. A mutex and a condition variable rather
// than std::atomic wait/notify, whose libstdc++ 12 form can miss a wake-up
// and leave every thread asleep.
class ctcount {
public:
    uint32_t get() {
        std::lock_guard<std::mutex> g(m);
        return v;
    }
    void set(uint32_t x) {
        {
            std::lock_guard<std::mutex> g(m);
            v = x;
        }
        cv.notify_all();
    }
    // Waits until until(value) holds; returns that value.
    template <class P>
    uint32_t waituntil(P until) {
        std::unique_lock<std::mutex> l(m);
        cv.wait(l, [&] { return until(v); });
        return v;
    }

private:
    std::mutex m;
    std::condition_variable cv;
    uint32_t v = 0;
};

struct layout {
    size_t width, height;    // source frame
    size_t nwidth, nheight;  // new frame
    int64_t tadd;
    size_t x0;                 // first new column taken from the source
    size_t left, kept, right;  // source columns dropped, kept, dropped
};

layout makelayout(const ctsource& src, uint32_t nwidth, uint32_t nheight, const ctamounts& a) {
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

bool decodeframe(ctdecoder* dec, const layout& l, uint8_t* nframe, uint8_t* scratch) {
    // Rows added at the top and the bottom.
    int64_t top = std::clamp<int64_t>(l.tadd, 0, int64_t(l.nheight));
    int64_t bottom = std::clamp<int64_t>(l.tadd + int64_t(l.height), top, int64_t(l.nheight));
    memset(nframe, 0, size_t(top) * l.nwidth);
    memset(nframe + size_t(bottom) * l.nwidth, 0, (l.nheight - size_t(bottom)) * l.nwidth);
    for (size_t sy = 0; sy < l.height; sy++) {
        int64_t y = int64_t(sy) + l.tadd;
        if (y < 0 || y >= int64_t(l.nheight)) {
            if (!ctdecodeto(dec, scratch, l.width)) return false;
            continue;
        }
        uint8_t* row = nframe + size_t(y) * l.nwidth;
        memset(row, 0, l.x0);  // columns added at the left and the right
        memset(row + l.x0 + l.kept, 0, l.nwidth - l.x0 - l.kept);
        if (!ctdecodeto(dec, scratch, l.left) || !ctdecodeto(dec, row + l.x0, l.kept) ||
            !ctdecodeto(dec, scratch, l.right))
            return false;
    }
    return true;
}

constexpr uint32_t failed = UINT32_MAX;  // frame counts stop at 65535

// One frame encoded apart from its neighbours. A stretch of one value can
// go on across frames, so the frame's first and last stretches are only
// measured; the codes cover the stretches between them. The stream is
// then made in frame order from these pieces, exactly as one encoder
// going through all pixels makes it.
struct framecodes {
    size_t head = 0;  // pixels of the first stretch (all, when uniform)
    uint8_t headvalue = 0;
    size_t middle = 0;  // pixels the codes stand for
    size_t len = 0;     // bytes of codes
    size_t tail = 0;    // pixels of the last stretch, after the middle
    uint8_t tailvalue = 0;
};

void encodeframe(const uint8_t* px, size_t n, uint8_t* codes, framecodes* fc) {
    *fc = framecodes();
    if (n == 0) return;
    size_t first = ctfirstchange(px, n);
    fc->head = first;
    fc->headvalue = px[0];
    if (first == n) return;
    size_t last = ctlastchange(px, n);
    fc->tail = n - last;
    fc->tailvalue = px[last];
    if (last > first) {
        ctencoder e;
        e.out = codes;
        ctencpush(&e, px + first, last - first);
        fc->len = ctencfinish(&e, 0);
        fc->middle = last - first;
    }
}

// Puts a frame on the stream. With a sink the stream goes out through a
// buffer used again whenever it fills: long stretches are taken a piece at a time,
// and codes too long for the buffer go to the sink straight.
struct stage {
    ctencoder* enc;
    const ctsink* sink;  // none: enc->out holds the whole stream
    size_t len;          // bytes of enc->out
};

void stitchfill(const stage& st, uint8_t value, size_t n) {
    ctencoder* enc = st.enc;
    const ctsink* sink = st.sink;
    if (!sink) {
        ctencfill(enc, value, n);
        return;
    }
    while (n > 0) {
        if (st.len - enc->len < 64) ctencflush(enc, sink);
        // One closed run, three bytes for each 254 pixels, and room left
        // for the last run.
        size_t m = std::min(n, (st.len - enc->len - 9) / 3 * 254);
        ctencfill(enc, value, m);
        n -= m;
    }
}

void stitch(const stage& st, const framecodes& fc, const uint8_t* codes) {
    ctencoder* enc = st.enc;
    const ctsink* sink = st.sink;
    stitchfill(st, fc.headvalue, fc.head);
    if (fc.middle > 0) {
        if (sink && st.len - enc->len < fc.len + 3) ctencflush(enc, sink);
        if (sink && st.len - enc->len < fc.len + 3) {
            ctencappend(enc, codes, 0, 0);  // closes the open run
            ctencflush(enc, sink);
            sink->put(sink->ctx, codes, fc.len);
            enc->flushed += fc.len;
            enc->pixels += fc.middle;
        } else {
            ctencappend(enc, codes, fc.len, fc.middle);
        }
    }
    stitchfill(st, fc.tailvalue, fc.tail);
}

}  // namespace

unsigned ctworkers(uint32_t frames, size_t nframesize) {
    // Frames too large for a ring of many are done one at a time.
    if (frames < 2 || nframesize > (size_t(64) << 20)) return 0;
    if (nframesize < 4096) return 1;
    unsigned hw = std::thread::hardware_concurrency();
    return std::clamp<unsigned>(hw > 1 ? hw - 1 : 1, 1, 6);
}

size_t ctringframes(uint32_t frames, size_t nframesize, unsigned workers) {
    // A few megabytes, so that the frames are still in the cache when
    // they are encoded; enough that every thread has work, and one frame
    // without threads.
    const size_t want = size_t(workers + 1) << 19;
    size_t k = nframesize > 0 ? want / nframesize : frames;
    k = std::clamp<size_t>(k, workers ? 2 * size_t(workers) + 2 : 1, 64);
    return std::max<size_t>(std::min<size_t>(k, frames), frames > 0 ? 1 : 0);
}

bool ctresizeencode(const ctsource& src, uint32_t nwidth, uint32_t nheight, const ctamounts& a, uint8_t* ring,
                    size_t slots, uint8_t* scratch, uint8_t* codes, unsigned workers, ctencoder* enc,
                    const ctsink* sink, size_t stagelen, bool spawn) {
    const stage out{enc, sink, stagelen};
    const layout l = makelayout(src, nwidth, nheight, a);
    const size_t nframesize = l.nwidth * l.nheight;
    const size_t codesize = ctencodebound(nframesize);
    auto slot = [&](uint32_t f) { return ring + (f % slots) * nframesize; };
    auto codeslot = [&](uint32_t f) { return codes + (f % slots) * codesize; };
    ctdecoder dec;
    dec.stream = src.stream;
    dec.len = src.streamlen;
    std::vector<framecodes> fcs(slots);

    // Three kinds of work side by side: one thread finds where each frame
    // begins in the source stream, the workers decode and encode frames,
    // and this thread puts them on the stream in order and writes it.
    std::vector<ctdecoder> starts(src.frames);
    std::unique_ptr<ctcount[]> done(new ctcount[slots]);  // frame + 1 of the slot
    // Frames whose start is known, with `scanfail` once the stream ends
    // before the next one's end.
    constexpr uint32_t scanfail = uint32_t(1) << 31, known = scanfail - 1;
    ctcount ready;
    ctcount stitched;                // frames on the stream, or `failed`
    std::atomic<uint32_t> claim{0};  // next frame for a worker to take
    std::atomic<bool> broken{false};

    auto scanall = [&] {
        ctdecoder d = dec;
        for (uint32_t f = 0; f < src.frames; f++) {
            starts[f] = d;
            if (!ctdecodeskip(&d, l.width * l.height)) {
                ready.set(f | scanfail);
                return;
            }
            ready.set(f + 1);
        }
    };
    // Whether the start of frame f is found; false when it never will be.
    auto waitstart = [&](uint32_t f) {
        uint32_t r = ready.waituntil([f](uint32_t v) { return (v & known) > f || (v & scanfail); });
        return (r & known) > f;
    };
    // Frame f decoded from where it begins and encoded into its slot.
    auto frame = [&](uint32_t f, uint8_t* row) {
        ctdecoder d = starts[f];
        if (!decodeframe(&d, l, slot(f), row)) broken.store(true, std::memory_order_relaxed);
        encodeframe(slot(f), nframesize, codeslot(f), &fcs[f % slots]);
    };
    auto work = [&](uint8_t* row) {
        for (;;) {
            uint32_t f = claim.fetch_add(1, std::memory_order_relaxed);
            if (f >= src.frames) return;
            if (!waitstart(f)) return;
            // The slot is free once the frame before in it is on the stream.
            uint32_t st = stitched.waituntil([f, slots](uint32_t v) { return v == failed || v + slots > f; });
            if (st == failed) return;
            frame(f, row);
            done[f % slots].set(f + 1);
        }
    };
    if (workers > 0 && !spawn) {  // the same work, here, one frame after another
        scanall();
        for (uint32_t f = 0; f < src.frames; f++) {
            if (!waitstart(f)) return false;
            frame(f, scratch + l.width + 1);
            stitch(out, fcs[f % slots], codeslot(f));
        }
        return !broken.load(std::memory_order_relaxed);
    }
    std::vector<std::thread> threads;
    for (unsigned i = 0; i < workers; i++) {
        try {
            threads.emplace_back(work, scratch + (l.width + 1) * (i + 1));
        } catch (const std::system_error&) {
            break;  // fewer threads
        }
    }

    if (threads.empty()) {  // no thread: each frame in turn, here
        for (uint32_t f = 0; f < src.frames; f++) {
            if (!decodeframe(&dec, l, slot(f), scratch)) return false;
            encodeframe(slot(f), nframesize, codeslot(f), &fcs[f % slots]);
            stitch(out, fcs[f % slots], codeslot(f));
        }
        return true;
    }
    std::thread scanner;
    try {
        scanner = std::thread(scanall);
    } catch (const std::system_error&) {
        scanall();  // all starts first, then the stream
    }

    bool ok = true;
    for (uint32_t f = 0; f < src.frames; f++) {
        if (!waitstart(f)) {
            ok = false;
            break;
        }
        // A worker is sure to take it.
        done[f % slots].waituntil([f](uint32_t v) { return v == f + 1; });
        stitch(out, fcs[f % slots], codeslot(f));
        stitched.set(f + 1);
    }
    if (!ok) {
        stitched.set(failed);
    }
    if (scanner.joinable()) scanner.join();
    for (auto& t : threads) t.join();
    return ok && !broken.load(std::memory_order_relaxed);
}
