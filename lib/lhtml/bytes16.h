// Sixteen bytes of text compared at a time, as the tokenizer and the tree
// builder scan text: the result of a comparison is 0xFF in each byte where it
// holds, and its bytes are found through one bit a byte.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstring>
#ifdef __SSE2__
#include <emmintrin.h>
#endif

using HtmlBytes16 = unsigned char __attribute__((vector_size(16)));

inline HtmlBytes16 HtmlLoad16(const unsigned char* p) {
    HtmlBytes16 v;
    std::memcpy(&v, p, 16);
    return v;
}

// One bit for each byte of a comparison's result, the first byte lowest.
inline uint32_t HtmlHitBits(HtmlBytes16 hit) {
#ifdef __SSE2__
    __m128i m;
    std::memcpy(&m, &hit, 16);
    return static_cast<uint32_t>(_mm_movemask_epi8(m));
#else
    uint32_t bits = 0;
    for (int i = 0; i < 16; ++i) bits |= static_cast<uint32_t>(hit[i] >> 7) << i;
    return bits;
#endif
}

// The place of the first byte a comparison found, 16 when it found none
// (without a branch: the bit past the sixteen stands for none).
inline size_t HtmlFirstHit(HtmlBytes16 hit) {
    return static_cast<size_t>(__builtin_ctz(HtmlHitBits(hit) | 0x10000u));
}
