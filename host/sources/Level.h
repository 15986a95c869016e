#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>

// The zero level of the card's 8-bit input.
inline constexpr uint8_t zeroLevel = 128;

// A level from -1 to 1 of full scale as the card's byte: 128 + 127 x level, clamped, so that
// full scale both ways is 1 and 255. (Decoded audio files scale by 128 instead: their 16-bit
// samples run from -32768 to 32767, and -1 then reaches 0.)
inline uint8_t levelByte(double level) {
    // Held to the byte's range, then rounded to the nearest, ties to even, as nearbyint does:
    // below 2^51, adding 1.5 x 2^52 leaves only whole units, and costs no call.
    constexpr double wholeUnits = 0x1.8p52;
    const double held = std::clamp(128.0 + 127.0 * level, 0.0, 255.0);
    return uint8_t((held + wholeUnits) - wholeUnits);
}
