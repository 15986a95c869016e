#pragma once

#include <cstdint>

// Emulated time, which moves on by one sample period at each conversion of the sound card.
class EmulatedClock {
public:
    explicit EmulatedClock(double samplesPerSecond = 200.0) : rate(samplesPerSecond) {}

    double samplesPerSecond() const { return rate; }
    void setSamplesPerSecond(double samplesPerSecond) { rate = samplesPerSecond; }
    uint64_t conversions() const { return count; }
    double seconds() const { return double(count) / rate; }
    // The moment of the next conversion; moves the clock on past it.
    double takeConversionTime() { return double(count++) / rate; }

private:
    double rate;
    uint64_t count = 0;
};
