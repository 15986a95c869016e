#pragma once

#include "common/CaptureBuffer.h"
#include "platform/Keyboard.h"

#include <array>
#include <cstdint>

// The module's variables, zero at load and alive for the whole run. All numbers are
// single-precision, as the module computes.
struct RecorderState {
    float portBase = 0;
    float readPort = 0;
    float commandPort = 0;
    float gain = 0;
    float offset = 0;
    float bandTop = 0;
    float speedFactor = 0;
    float scrollStep = 0;
    float penX = 0;
    float sample = 0;
    float tickCount = 0;
    float armSample = 0;
    float foreColour = 0;
    float backColour = 0;
    KeyText keyText; // the last key read, upper-cased
};

// The chart band's capture at each paper advance: 2,501 16-bit words (5,002 bytes).
using ScrollBuffer = CaptureBuffer<2501>;

// Gain and offset applied to the raw byte, chosen by the input-range code.
struct GainPreset {
    std::array<char, 2> rangeCode;
    float gain;
    float offset;
};

// Compared in this order; a code that matches none leaves gain 1 and offset 0.
inline constexpr std::array<GainPreset, 4> gainPresets{{
    {{'-', '1'}, 0.5f, 63.0f},
    {{'-', '2'}, 0.25f, 95.0f},
    {{'+', '1'}, 2.0f, -128.0f},
    {{'+', '2'}, 3.0f, -256.0f},
}};
