#pragma once

#include "platform/MachineHost.h"

#include <cstdint>
#include <vector>

// Answers each conversion with its number, and notes when it came.
class Ramp final : public MachineHost {
public:
    uint8_t convert(uint64_t conversion, double seconds) override {
        times.push_back(seconds);
        return uint8_t(conversion);
    }
    uint64_t beforeKeyPoll(uint64_t sample) override {
        polled.push_back(sample);
        return sample + 1;
    }
    std::vector<double> times;
    std::vector<uint64_t> polled;
};
