#pragma once

#include "host/sources/AnalogInput.h"

#include <cmath>
#include <cstdint>
#include <vector>

// The first `count` conversions of `input`, one every 1/`rate` seconds from 0.
inline std::vector<uint8_t> convertAll(AnalogInput& input, int count, double rate) {
    std::vector<uint8_t> values;
    for (int i = 0; i < count; ++i)
        values.push_back(input.convert(i / rate));
    return values;
}

// Each sample's input, and the monotonic time it was taken at, where the pace let it.
class TakenAt final : public AnalogInput {
public:
    explicit TakenAt(const double& clock) : clock(clock) {}
    uint8_t convert(double) override {
        taken.push_back(clock);
        return uint8_t(128 + 100 * std::sin(double(taken.size()) / 40));
    }
    const double& clock;
    std::vector<double> taken;
};
