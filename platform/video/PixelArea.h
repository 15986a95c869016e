#pragma once

#include <algorithm>

// A rectangle of pixels, columns left .. right and rows top .. bottom, both ends included; the
// default one is empty.
struct PixelArea {
    int left = 0, top = 0, right = -1, bottom = -1;

    bool operator==(const PixelArea&) const = default;
    bool empty() const { return right < left || bottom < top; }
    bool contains(int x, int y) const { return x >= left && x <= right && y >= top && y <= bottom; }
    // Whether rows end1 .. end2 of column x, in either order, lie within.
    bool containsColumn(int x, int end1, int end2) const {
        return x >= left && x <= right && end1 >= top && end1 <= bottom && end2 >= top &&
               end2 <= bottom;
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
