#pragma once

#include <cstddef>

// The capture format of DisplaySurface::captureRect: width and height as 16-bit words, then the
// rows top to bottom at ceil(width * bits per pixel / 8) bytes each, the leftmost pixel in the
// most significant bit.
inline constexpr size_t captureHeaderBytes = 4;

constexpr size_t captureRowBytes(int width, int bitsPerPixel) {
    return (size_t(width) * size_t(bitsPerPixel) + 7) / 8;
}
