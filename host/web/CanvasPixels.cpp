/*
 * Compares a new RGB frame with the kept RGBA copy in one pass, overwriting the pixels that differ
 * and widening the box around them.
 */
#include "host/web/CanvasPixels.h"

#include <algorithm>

CanvasBox CanvasPixels::take(const RgbFrame& frame) {
    // Judged before the old size is overwritten: after a change of size the kept bytes lie at
    // other places, so all pixels are copied uncompared.
    const bool resized = frame.width != width || frame.height != height;
    width = frame.width;
    height = frame.height;
    pixels.resize(size_t(width) * size_t(height) * 4);
    int left = width, right = -1, top = height, bottom = -1;
    for (int y = 0; y < height; ++y) {
        const uint8_t* from = frame.pixels.data() + size_t(y) * size_t(width) * 3;
        uint8_t* to = pixels.data() + size_t(y) * size_t(width) * 4;
        int first = -1, last = -1;
        for (int x = 0; x < width; ++x, from += 3, to += 4) {
            if (!resized && to[0] == from[0] && to[1] == from[1] && to[2] == from[2]) continue;
            to[0] = from[0];
            to[1] = from[1];
            to[2] = from[2];
            to[3] = 255;
            if (first < 0) first = x;
            last = x;
        }
        if (first < 0) continue;
        left = std::min(left, first);
        right = std::max(right, last);
        top = std::min(top, y);
        bottom = y;
    }
    if (bottom < 0) return {};
    // The edges are inclusive: a single changed pixel has left equal to right, width 1.
    return {left, top, right - left + 1, bottom - top + 1};
}
