// Frames decoded and encoded side by side give the stream one pass gives,
// whatever the seams between frames hold.
#include "celtrim.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

using bytes = std::vector<uint8_t>;

namespace {

// A random stream of literal bytes and run codes (counts 0 to 255, values
// often 0 and 255), so that runs cross frame boundaries.
bytes randomstream(std::mt19937& rng, size_t pixels, unsigned kinds = 8) {
    bytes s;
    size_t made = 0;
    while (made < pixels) {
        // The number of kinds picks the mix: with 8 all values occur, with 4 only 0 and 255, with
        // 3 only 0. Kind 1 is a literal 0 and kinds 0 and 2 are runs of 0. The value 255 must go
        // out as a run, because a literal 255 would be read as the start of a run code.
        unsigned kind = rng() % kinds;
        uint8_t v = kind < 3 ? 0 : kind == 3 ? 255 : uint8_t(rng() % 6);
        if (kind % 2 == 0 || v == 255) {
            // One run in four is 254 or 255 long, the others 0 to 39. A run of 0 takes three bytes
            // and makes no pixel, and the last run may go past the pixels asked for.
            unsigned n = rng() % 4 == 0 ? 254 + rng() % 2 : rng() % 40;
            s.insert(s.end(), {255, uint8_t(n), v});
            made += n;
        } else {
            s.push_back(v);
            made++;
        }
    }
    return s;
}

struct result {
    bool complete;
    bytes stream;
};

// With `stagelen`, the stream goes to a sink through a buffer of that many
// bytes. Without `spawn`, the workers' share is done on this thread.
result resize(const bytes& stream, uint16_t w, uint16_t h, uint16_t frames, const ctamounts& a, unsigned workers,
              size_t stagelen = 0, bool spawn = true) {
    ctsource src;
    src.width = w;
    src.height = h;
    src.frames = frames;
    src.stream = stream.data();
    src.streamlen = uint32_t(stream.size());
    // The amounts are signed, so a negative one crops: 32 wide with -2 and 1 becomes 31, and 9
    // high with -4 and 2 becomes 7.
    uint32_t nw = uint32_t(w + a.ladd + a.radd), nh = uint32_t(h + a.tadd + a.badd);
    size_t nframe = size_t(nw) * nh;
    size_t slots = ctringframes(frames, nframe, workers);
    bytes ring(slots * nframe + 1), scratch((size_t(w) + 1) * (workers + 1));
    bytes codes(slots * ctencodebound(nframe) + 1);
    // Without a sink this buffer must take the longest stream the whole output can need. With one
    // it is only stagelen bytes, so the encoder has to hand them on as it goes.
    bytes out(stagelen ? stagelen : ctencodebound(nframe * frames)), got;
    ctsink sink;
    sink.ctx = &got;
    sink.put = [](void* ctx, const uint8_t* p, size_t n) {
        static_cast<bytes*>(ctx)->insert(static_cast<bytes*>(ctx)->end(), p, p + n);
    };
    ctencoder enc;
    enc.out = out.data();
    bool ok = ctresizeencode(src, nw, nh, a, ring.data(), slots, scratch.data(), codes.data(), workers, &enc,
                             stagelen ? &sink : nullptr, stagelen ? stagelen : CT_STAGELEN, spawn);
    // The stream is finished only after a complete run. What is then still in the buffer goes to
    // the sink below, and the bytes collected there must add up to the length the encoder reports.
    // The refusal checks use stagelen 0, so they never reach that comparison.
    size_t len = ok ? ctencfinish(&enc, 0) : 0;
    if (!stagelen) {
        out.resize(len);
        return {ok, out};
    }
    cthand(&enc, &sink, 0);
    EXPECT_EQ(got.size(), len);
    return {ok, got};
}

}  // namespace

TEST(CtThreads, SameStreamAsOnePass) {
    std::mt19937 rng(7);
    struct shape {
        uint16_t w, h, frames;
        ctamounts a;
    } shapes[] = {
        {7, 5, 9, {}},
        {16, 16, 12, {3, 0, 0, 0}},
        {32, 9, 20, {-2, 1, -4, 2}},
        {3, 300, 6, {0, -2, 5, -7}},
        {600, 2, 5, {1, 1, 0, -1}},
        {1, 1, 40, {}},
        {160, 90, 12, {2, 0, -3, 0}},
    };
    for (const shape& sh : shapes) {
        for (int round = 0; round < 6; round++) {
            size_t total = size_t(sh.w) * sh.h * sh.frames;
            // Now and then only 0 and 255, or only 0, so that stretches of
            // one value go on over whole frames.
            bytes stream = randomstream(rng, total, round % 3 == 0 ? 8 : round % 3 == 1 ? 4 : 3);
            // What one pass over all pixels gives.
            bytes old(total + 1);
            ASSERT_TRUE(ctdecode(stream.data(), stream.size(), old.data(), total));
            int64_t nw = sh.w + sh.a.ladd + sh.a.radd, nh = sh.h + sh.a.tadd + sh.a.badd;
            bytes now(size_t(nw * nh) * sh.frames + 1, 0);
            for (size_t f = 0; f < sh.frames; f++)
                for (int64_t y = 0; y < nh; y++)
                    for (int64_t x = 0; x < nw; x++) {
                        // Signed, because a column or row that was added maps outside the old
                        // frame and stays 0. With ladd 3, x = 0 gives sx = -3; with ladd -2, x = 0
                        // reads old column 2.
                        int64_t sx = x - sh.a.ladd, sy = y - sh.a.tadd;
                        if (sx >= 0 && sx < sh.w && sy >= 0 && sy < sh.h)
                            now[(f * size_t(nh) + size_t(y)) * size_t(nw) + size_t(x)] =
                                old[(f * sh.h + size_t(sy)) * sh.w + size_t(sx)];
                    }
            bytes want(ctencodebound(now.size() - 1));
            want.resize(ctencode(now.data(), now.size() - 1, want.data()));
            // 24 combinations for each stream, all held against the one expected result, so
            // neither the number of workers, the buffer size nor real threads may change a byte.
            for (unsigned workers : {0u, 1u, 2u, 5u})
                for (size_t stagelen : {0, 128, 1000})
                    for (bool spawn : {true, false}) {
                        result r = resize(stream, sh.w, sh.h, sh.frames, sh.a, workers, stagelen, spawn);
                        ASSERT_TRUE(r.complete) << sh.w << "x" << sh.h << " workers " << workers;
                        ASSERT_EQ(r.stream, want) << sh.w << "x" << sh.h << " workers " << workers << " stage "
                                                  << stagelen << " spawn " << spawn;
                    }
            // Cut short anywhere, every way of working refuses it.
            size_t cut = rng() % stream.size();
            bytes shorter(stream.begin(), stream.begin() + long(cut));
            for (unsigned workers : {0u, 1u, 3u})
                for (bool spawn : {true, false})
                    EXPECT_FALSE(resize(shorter, sh.w, sh.h, sh.frames, sh.a, workers, 0, spawn).complete)
                        << "cut at " << cut << " workers " << workers << " spawn " << spawn;
        }
    }
}

TEST(CtThreads, SkippingEndsWhereDecodingEnds) {
    std::mt19937 rng(11);
    for (int round = 0; round < 200; round++) {
        bytes stream = randomstream(rng, 2000);
        // The length left is anything from nothing to the whole stream, so the end can fall inside
        // a run code.
        stream.resize(rng() % (stream.size() + 1));
        bytes px(2001);
        ctdecoder a, b;
        a.stream = b.stream = stream.data();
        a.len = b.len = stream.size();
        for (;;) {
            size_t n = rng() % 300;
            bool oka = ctdecodeto(&a, px.data(), n), okb = ctdecodeskip(&b, n);
            ASSERT_EQ(oka, okb);
            ASSERT_EQ(a.pos, b.pos);
            ASSERT_EQ(a.pending, b.pending);
            // The value is compared only while pixels of a run are pending; the two decoders may
            // differ in it otherwise.
            if (a.pending) {
                ASSERT_EQ(a.value, b.value);
            }
            if (!oka) break;
        }
    }
}
