#pragma once

// The roll store's turn of its columns into rows with SSE2, sixteen columns at a time.

#include "platform/video/ColumnStore.h"

#include <algorithm>
#include <cstddef>
#include <emmintrin.h>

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
