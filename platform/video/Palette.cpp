/*
 * Turns a palette register value into RGB, by table lookup at 200 lines and by summing two bits
 * per gun at any other line count.
 */
#include "platform/video/Palette.h"

#include <array>

namespace {

// The standard 16 colours of the 200-line modes, by colour number 0 to 15.
constexpr std::array<Rgb, 16> standardColours{{
    {0x00, 0x00, 0x00},
    {0x00, 0x00, 0xAA},
    {0x00, 0xAA, 0x00},
    {0x00, 0xAA, 0xAA},
    {0xAA, 0x00, 0x00},
    {0xAA, 0x00, 0xAA},
    {0xAA, 0x55, 0x00},
    {0xAA, 0xAA, 0xAA},
    {0x55, 0x55, 0x55},
    {0x55, 0x55, 0xFF},
    {0x55, 0xFF, 0x55},
    {0x55, 0xFF, 0xFF},
    {0xFF, 0x55, 0x55},
    {0xFF, 0x55, 0xFF},
    {0xFF, 0xFF, 0x55},
    {0xFF, 0xFF, 0xFF},
}};

// The two weights add up to 0xFF at most, so the sum fits the byte.
constexpr uint8_t gun(uint8_t value, int primaryBit, int secondaryBit) {
    return uint8_t(((value >> primaryBit) & 1) * 0xAA + ((value >> secondaryBit) & 1) * 0x55);
}

} // namespace

Rgb paletteColour(uint8_t registerValue, int scanLines) {
    if (scanLines == 200) {
        const int intensity = (registerValue >> 4) & 1;
        // Bits 3 and 5 to 7 are ignored, keeping the index within 0 to 15: 20 gives 8 + 4 = 12.
        return standardColours[intensity * 8 + (registerValue & 7)];
    }
    // Here 20 sets bits 4 and 2, giving AA, 55, 00.
    return {gun(registerValue, 2, 5), gun(registerValue, 1, 4), gun(registerValue, 0, 3)};
}
