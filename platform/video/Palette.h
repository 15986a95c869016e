#pragma once

#include <cstdint>

struct Rgb {
    uint8_t r, g, b;
    friend bool operator==(const Rgb&, const Rgb&) = default;
};

// The colour a palette register value shows. At 200 lines the monitor reads the value as
// IRGB (bit 4 intensity, bits 2..0 red, green, blue) and shows colour 6 as brown; at 350 lines
// and more it reads rgbRGB, bits 5..3 adding a third and bits 2..0 two thirds of each gun.
Rgb paletteColour(uint8_t registerValue, int scanLines);

// The register value that shows standard colour `colourNumber` (0 to 15) at that many lines:
// at 200 lines the number, plus 16 from 8 up so that bit 4 carries the intensity; at more lines
// the rgbRGB value of the colour (brown is 20).
constexpr uint8_t standardPaletteValue(int colourNumber, int scanLines) {
    constexpr uint8_t highResolution[16] = {0,  1,  2,  3,  4,  5,  20, 7,
                                            56, 57, 58, 59, 60, 61, 62, 63};
    const int colour = colourNumber & 15;
    if (scanLines == 200) return uint8_t(colour >= 8 ? colour + 16 : colour);
    return highResolution[colour];
}
