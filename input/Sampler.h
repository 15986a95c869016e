#pragma once

#include "common/Module.h"

#include <cstdint>

// The DSP's direct-mode 8-bit ADC command.
inline constexpr uint8_t directAdcCommand = 0x20;

// A port field to a 16-bit port number: rounded to nearest, ties to even; -32768 to -1 wrap to
// 32768 to 65535; anything else is an Overflow.
uint16_t toPortNumber(float value);

// The card's byte scaled by the input range's gain and offset, not yet held to 0 .. 255. The
// product is not rounded on its own: both terms are exact in double precision, and only the sum
// is rounded when it is stored.
inline float scaledValue(uint8_t raw, float gain, float offset) {
    return float(double(raw) * double(gain) + double(offset));
}

// A scaled value as the reading the pen draws: held to 0 .. 255, in 0 .. 63.75.
inline float sampleOfValue(float value) {
    if (value > 255.0f) value = 255.0f;
    if (value < 0.0f) value = 0.0f;
    return value / 4.0f;
}

// One reading of the card's input, scaled by gain and offset into 0 .. 63.75.
void takeSample(Module& module);
