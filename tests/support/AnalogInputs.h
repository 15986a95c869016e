#pragma once

#include "host/sources/AnalogInput.h"

#include <cstdint>
#include <vector>

// The first `count` conversions of `input`, one every 1/`rate` seconds from 0.
inline std::vector<uint8_t> convertAll(AnalogInput& input, int count, double rate) {
    std::vector<uint8_t> values;
    for (int i = 0; i < count; ++i)
        values.push_back(input.convert(i / rate));
    return values;
}
