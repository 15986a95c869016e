#pragma once

#include "host/base/Pass.h"
#include "host/sources/AnalogInput.h"
#include "host/sources/Level.h"

#include <array>
#include <cstddef>
#include <cstdint>

// The card's input as the host asks it at each conversion. An input whose levels follow one
// another whatever the pass and the moment (noise, a constant, a raw file) is asked for them a
// block at a time, and each conversion takes the next; any other is asked at each conversion.
// Without an input, every conversion hears the zero level.
class InputLevels {
public:
    explicit InputLevels(AnalogInput* input) : input(input) {}

    // The level of the conversion of `pass` at `seconds`.
    uint8_t next(Pass pass, double seconds) {
        if (taken < held) return block[taken++];
        return fromInput(pass, seconds);
    }

private:
    // Out of line (whatever the optimiser would inline), so that taking a held level stays a
    // few instructions.
    [[gnu::noinline]] uint8_t fromInput(Pass pass, double seconds);

    AnalogInput* input;
    bool inSequence = true; // until the input says it has no sequence of levels
    std::array<uint8_t, 1024> block{};
    size_t held = 0, taken = 0;
};
