#pragma once

#include <algorithm>

// A rectangle of pixels, columns left .. right and rows top .. bottom, both ends included; the
// default one is empty.
struct PixelArea {
    int left = 0, top = 0, right = -1, bottom = -1;

    bool operator==(const PixelArea&) const = default;
    bool empty() const { return right < left || bottom < top; }
    bool contains(int x, int y) const { return x >= left && x <= right && y >= top && y <= bottom; }
    // Whether rows top .. bottom (top <= bottom) of column x lie within.
    bool containsRun(int x, int top, int bottom) const {
        return x >= left && x <= right && top >= this->top && bottom <= this->bottom;
    }
    bool covers(const PixelArea& other) const {
        return other.left >= left && other.right <= right && other.top >= top &&
               other.bottom <= bottom;
    }
    bool meets(const PixelArea& other) const {
        return other.left <= right && other.right >= left && other.top <= bottom &&
               other.bottom >= top;
    }
    // The part of this area that lies within `other`; empty where they do not meet.
    PixelArea within(const PixelArea& other) const {
        return {std::max(left, other.left), std::max(top, other.top), std::min(right, other.right),
                std::min(bottom, other.bottom)};
    }
};
