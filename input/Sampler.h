#pragma once

#include "common/Module.h"

#include <cstdint>

// The DSP's direct-mode 8-bit ADC command.
inline constexpr uint8_t directAdcCommand = 0x20;

// A port field to a 16-bit port number: rounded to nearest, ties to even; -32768 to -1 wrap to
// 32768 to 65535; anything else is an Overflow.
uint16_t toPortNumber(float value);

// One reading of the card's input, scaled by gain and offset into 0 .. 63.75.
void takeSample(Module& module);
