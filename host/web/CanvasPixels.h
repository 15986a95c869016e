#pragma once

#include "platform/video/VideoAdapter.h"

#include <cstdint>
#include <vector>

// A box of the canvas, in its pixels; empty when nothing is in it.
struct CanvasBox {
    int left = 0, top = 0, width = 0, height = 0;
    bool empty() const { return width == 0 || height == 0; }
    friend bool operator==(const CanvasBox&, const CanvasBox&) = default;
};

// The RGBA pixels the page's canvas holds, kept to tell what the next frame changes: the page
// then puts only that box on the canvas. Putting a whole frame 60 times a second costs the
// browser a copy and a redraw of the whole canvas each time, where most frames change a few
// pixels (the pen's tip between advances of the paper).
class CanvasPixels {
public:
    // Takes `frame` as the canvas's pixels; returns the box in which they differ from the last
    // frame taken, the whole frame when its size differs.
    CanvasBox take(const RgbFrame& frame);
    const std::vector<uint8_t>& rgba() const { return pixels; }

private:
    std::vector<uint8_t> pixels;
    int width = 0, height = 0;
};
