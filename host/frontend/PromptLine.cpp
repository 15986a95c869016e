/*
 * Paints a dark bar 12 pixels high along the bottom of an RGB frame and writes the end of a line
 * of text on it, straight into the frame's pixels.
 */
#include "host/frontend/PromptLine.h"

#include "platform/video/Glyphs.h"

#include <algorithm>

void drawPromptLine(RgbFrame& frame, std::string_view line) {
    if (line.empty() || frame.width < 16 || frame.height < 12) return;
    const auto put = [&](int x, int y, uint8_t r, uint8_t g, uint8_t b) {
        uint8_t* at = frame.pixels.data() + (size_t(y) * size_t(frame.width) + size_t(x)) * 3;
        at[0] = r;
        at[1] = g;
        at[2] = b;
    };
    const int top = frame.height - 12;
    for (int y = top; y < frame.height; ++y)
        for (int x = 0; x < frame.width; ++x)
            put(x, y, 0x10, 0x10, 0x10);
    // One cell is kept back to make room for the 4-pixel left margin: a width of 640 gives 79
    // characters, the last ending at pixel 635.
    const size_t fits = size_t(frame.width / 8 - 1);
    if (line.size() > fits) line = line.substr(line.size() - fits);
    for (size_t i = 0; i < line.size(); ++i) {
        const auto& glyph = glyph8x8(uint8_t(line[i]));
        for (int row = 0; row < 8; ++row)
            for (int bit = 0; bit < 8; ++bit)
                if ((glyph[size_t(row)] >> (7 - bit)) & 1)
                    put(4 + int(i) * 8 + bit, top + 2 + row, 0xFF, 0xFF, 0x60);
    }
}
