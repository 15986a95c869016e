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

// The standard 16 colours of the 200-line modes, by colour number 0 to 15.
Rgb standardColour(int colourNumber);
