// What the AVX2 PCX loops share: a byte left-pack through a table of
// shuffles, and bit masks as byte masks.
#pragma once
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#include <immintrin.h>
#include <cstddef>
#include <cstdint>
#include <cstring>

#define K2_AVX2 __attribute__((target("avx2,bmi,bmi2,popcnt")))

namespace pcxavx2 {

// For each 8-bit mask: the indexes of its set bits, in order, then 0x80.
struct compresstable {
    alignas(8) uint8_t idx[256][8];
};
constexpr compresstable kCompress = [] {
    compresstable t{};
    for (int m = 0; m < 256; ++m) {
        int k = 0;
        for (int b = 0; b < 8; ++b)
            if (m & (1 << b)) t.idx[m][k++] = uint8_t(b);
        for (; k < 8; ++k) t.idx[m][k] = 0x80;
    }
    return t;
}();

// Bytes of 0xFF where bits 0 to 15 of m are set, of 0 elsewhere.
K2_AVX2 inline __m128i bytemask(unsigned m) {
    const __m128i bits = _mm_setr_epi8(1, 2, 4, 8, 16, 32, 64, -128, 1, 2, 4, 8, 16, 32, 64, -128);
    const __m128i spread = _mm_setr_epi8(0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 1, 1, 1, 1);
    const __m128i b = _mm_shuffle_epi8(_mm_cvtsi32_si128(int(m)), spread);
    return _mm_cmpeq_epi8(_mm_and_si128(b, bits), bits);
}

// The 16 bytes of v with the bytes whose bits of m are clear left out,
// written at out (16 bytes may be written). Returns how many are kept.
K2_AVX2 inline size_t compress(__m128i v, unsigned m, uint8_t* out) {
    const unsigned lo = m & 0xFF, hi = (m >> 8) & 0xFF;
    uint64_t a, b;
    std::memcpy(&a, kCompress.idx[lo], 8);
    std::memcpy(&b, kCompress.idx[hi], 8);
    v = _mm_shuffle_epi8(v, _mm_set_epi64x(int64_t(b | 0x0808080808080808ULL), int64_t(a)));
    const size_t k = size_t(_mm_popcnt_u32(lo));
    _mm_storel_epi64(reinterpret_cast<__m128i*>(out), v);
    _mm_storel_epi64(reinterpret_cast<__m128i*>(out + k), _mm_unpackhi_epi64(v, v));
    return k + size_t(_mm_popcnt_u32(hi));
}

K2_AVX2 inline size_t compress16(const uint8_t* p, unsigned m, uint8_t* out) {
    return compress(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p)), m, out);
}

}  // namespace pcxavx2

#endif
