/*
 * Checks how a palette value becomes a colour, which depends on the scan lines too: 6 is brown at
 * 200 lines and dark yellow at 480.
 */
#include "platform/video/Palette.h"

#include <gtest/gtest.h>
#include <vector>

namespace {

TEST(Palette, TwoHundredLineModesReadBitFourAsIntensity) {
    struct Case {
        uint8_t value;
        int scanLines;
        Rgb colour;
    };
    for (const Case& c : std::vector<Case>{
             {6, 200, {0xAA, 0x55, 0x00}}, // brown, not dark yellow
             {1, 200, {0x00, 0x00, 0xAA}},
             {16 + 9, 200, {0x55, 0x55, 0xFF}},
             {16 + 15, 200, {0xFF, 0xFF, 0xFF}},
             {8, 200, {0, 0, 0}},           // bit 3 means nothing at 200 lines
             {20, 480, {0xAA, 0x55, 0x00}}, // rgbRGB brown
             {6, 480, {0xAA, 0xAA, 0x00}},
             {63, 480, {0xFF, 0xFF, 0xFF}},
             {56, 480, {0x55, 0x55, 0x55}},
         })
        EXPECT_EQ(paletteColour(c.value, c.scanLines), c.colour)
            << int(c.value) << " at " << c.scanLines;
}

} // namespace
