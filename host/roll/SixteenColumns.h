#pragma once

// The roll store's turn of its columns into rows with SSE2, sixteen columns at a time, and with
// AVX2 thirty-two at a time where the processor has it: both store the same bits.

#include "platform/video/ColumnStore.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <emmintrin.h>
#if defined(__x86_64__)
#include <immintrin.h>
#endif

// Of 16 columns' bytes turned by sixteenTurned, the first `filled` columns as the 16 bits a
// movemask gives them: the columns of each half in its byte's bits 7 down to 0.
inline unsigned filledLanes(size_t filled) {
    const auto half = [](size_t count) { return (0xFF00u >> std::min<size_t>(count, 8)) & 0xFFu; };
    return half(filled) | half(filled - std::min<size_t>(filled, 8)) << 8;
}

// 16 columns, column (i & 8) + 7 - (i & 7) in lane i, turned so that vector k holds byte k
// (rows 8k to 8k + 7) of each in its lane: four rounds of interleaving each vector with the one
// eight after it turn a square of 16 x 16 bytes.
struct SixteenBytes {
    __m128i of[16];
};
inline SixteenBytes sixteenTurned(const ColumnBits* paper) {
    SixteenBytes lanes;
    for (size_t i = 0; i < 16; ++i)
        lanes.of[i] =
            _mm_load_si128(reinterpret_cast<const __m128i*>(&paper[(i & 8) + 7 - (i & 7)]));
    for (int round = 0; round < 4; ++round) {
        SixteenBytes next;
        for (size_t i = 0; i < 8; ++i) {
            next.of[2 * i] = _mm_unpacklo_epi8(lanes.of[i], lanes.of[i + 8]);
            next.of[2 * i + 1] = _mm_unpackhi_epi8(lanes.of[i], lanes.of[i + 8]);
        }
        lanes = next;
    }
    return lanes;
}

// The 16 columns from `paper` made ink and turned, row r's 16 bits stored at rows + r * rowBytes,
// the first column in the first byte's top bit; the columns outside `lanes` (filledLanes) are
// stored as paper. A byte's top bit of each of 16 lanes is one movemask, so that a row's 16
// columns take one instruction, and an add moves the next row's bits up; unrolled, the rows'
// places are constants.
template <int rowCount, size_t rowBytes, typename Lanes>
inline void storeSixteenAsRows(const ColumnBits* paper, uint8_t* rows, Lanes lanes) {
    const SixteenBytes bytes = sixteenTurned(paper);
#pragma GCC unroll 16
    for (int k = 0; 8 * k < rowCount; ++k) {
        __m128i ink = _mm_xor_si128(bytes.of[k], _mm_set1_epi8(-1));
#pragma GCC unroll 8
        for (int bit = 7; bit >= 0; --bit) {
            if (8 * k + bit < rowCount) {
                const auto piece = uint16_t(unsigned(_mm_movemask_epi8(ink)) & lanes);
                std::memcpy(rows + size_t(8 * k + bit) * rowBytes, &piece, sizeof piece);
            }
            ink = _mm_add_epi8(ink, ink);
        }
    }
}

#if defined(__x86_64__)
// A whole word of 64 columns stored as storeSixteenAsRows stores its four groups, 32 columns at a
// time: the same turn in each 128-bit half of the AVX2 registers, a group in each, so that one
// movemask gives a row's 32 bits, its two groups' pieces side by side. Only where the processor
// has AVX2 (__builtin_cpu_supports).
template <int rowCount, size_t rowBytes>
__attribute__((target("avx2"))) void storeWordAsRowsWide(const ColumnBits* paper, uint8_t* rows) {
    for (size_t half = 0; half < 2; ++half) {
        const ColumnBits* const group = paper + 32 * half;
        __m256i lanes[16];
        for (size_t i = 0; i < 16; ++i) {
            const size_t column = (i & 8) + 7 - (i & 7);
            lanes[i] = _mm256_inserti128_si256(
                _mm256_castsi128_si256(
                    _mm_load_si128(reinterpret_cast<const __m128i*>(&group[column]))),
                _mm_load_si128(reinterpret_cast<const __m128i*>(&group[16 + column])), 1);
        }
        for (int round = 0; round < 4; ++round) {
            __m256i next[16];
            for (size_t i = 0; i < 8; ++i) {
                next[2 * i] = _mm256_unpacklo_epi8(lanes[i], lanes[i + 8]);
                next[2 * i + 1] = _mm256_unpackhi_epi8(lanes[i], lanes[i + 8]);
            }
            std::memcpy(lanes, next, sizeof lanes);
        }
#pragma GCC unroll 16
        for (int k = 0; 8 * k < rowCount; ++k) {
            __m256i ink = _mm256_xor_si256(lanes[k], _mm256_set1_epi8(-1));
#pragma GCC unroll 8
            for (int bit = 7; bit >= 0; --bit) {
                if (8 * k + bit < rowCount) {
                    const auto piece = uint32_t(_mm256_movemask_epi8(ink));
                    std::memcpy(rows + size_t(8 * k + bit) * rowBytes + 4 * half, &piece,
                                sizeof piece);
                }
                ink = _mm256_add_epi8(ink, ink);
            }
        }
    }
}
#endif
