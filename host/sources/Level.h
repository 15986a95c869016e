#pragma once

#include <cmath>
#include <cstdint>

// The zero level of the card's 8-bit input.
inline constexpr uint8_t zeroLevel = 128;

// A level from -1 to 1 of full scale as the card's byte: 128 + 127 x level, clamped, so that
// full scale both ways is 1 and 255. (Decoded audio files scale by 128 instead: their 16-bit
// samples run from -32768 to 32767, and -1 then reaches 0.)
inline uint8_t levelByte(double level) {
    const double value = std::nearbyint(128.0 + 127.0 * level);
    return uint8_t(value < 0 ? 0 : value > 255 ? 255 : value);
}
