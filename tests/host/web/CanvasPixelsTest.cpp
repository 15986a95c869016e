// What of a frame the page puts on its canvas: only the box that differs from the last frame.
#include "host/web/CanvasPixels.h"

#include <gtest/gtest.h>
#include <vector>

namespace {

// A frame of `width` x `height` in one colour, with the given pixels in another.
RgbFrame frameWith(int width, int height, std::vector<std::pair<int, int>> marked) {
    RgbFrame frame{width, height, std::vector<uint8_t>(size_t(width) * size_t(height) * 3, 10)};
    for (const auto& [x, y] : marked)
        frame.pixels[(size_t(y) * size_t(width) + size_t(x)) * 3 + 1] = 200;
    return frame;
}

TEST(CanvasPixels, PutsOnlyTheBoxThatChanged) {
    struct Case {
        const char* what;
        RgbFrame next;
        CanvasBox changed;
    };
    const RgbFrame first = frameWith(8, 4, {{2, 1}});
    const std::vector<Case> cases{
        {"the same frame again: nothing", frameWith(8, 4, {{2, 1}}), {}},
        {"one pixel more", frameWith(8, 4, {{2, 1}, {6, 3}}), {6, 3, 1, 1}},
        {"one pixel gone", frameWith(8, 4, {}), {2, 1, 1, 1}},
        {"pixels in two corners: the box around them",
         frameWith(8, 4, {{0, 0}, {2, 1}, {7, 3}}),
         {0, 0, 8, 4}},
        {"two pixels in a column", frameWith(8, 4, {{2, 1}, {5, 0}, {5, 2}}), {5, 0, 1, 3}},
        {"another size: all of it", frameWith(4, 8, {{2, 1}}), {0, 0, 4, 8}},
    };
    for (const Case& c : cases) {
        CanvasPixels canvas;
        ASSERT_EQ(canvas.take(first), (CanvasBox{0, 0, 8, 4})) << "the first frame is put whole";
        EXPECT_EQ(canvas.take(c.next), c.changed) << c.what;
        // What the canvas holds is the frame, whatever part of it was put.
        ASSERT_EQ(canvas.rgba().size(), c.next.pixels.size() / 3 * 4) << c.what;
        for (size_t i = 0; i < c.next.pixels.size() / 3; ++i) {
            for (size_t channel = 0; channel < 3; ++channel)
                ASSERT_EQ(canvas.rgba()[i * 4 + channel], c.next.pixels[i * 3 + channel])
                    << c.what << ", pixel " << i;
            ASSERT_EQ(canvas.rgba()[i * 4 + 3], 255) << c.what << ", pixel " << i;
        }
    }
}

} // namespace
