#pragma once

#include <cstdint>

// Emulated time, which moves on by one sample period at each conversion of the sound card.
// A change of rate keeps the time reached so far and applies from the next conversion on.
class EmulatedClock {
public:
    explicit EmulatedClock(double samplesPerSecond = 200.0) : rate(samplesPerSecond) {}

    double samplesPerSecond() const { return rate; }
    void setSamplesPerSecond(double samplesPerSecond) {
        baseSeconds = seconds();
        baseCount = count;
        rate = samplesPerSecond;
    }
    uint64_t conversions() const { return count; }
    double seconds() const { return baseSeconds + double(count - baseCount) / rate; }
    // The moment of the next conversion; moves the clock on past it.
    double takeConversionTime() {
        const double now = seconds();
        ++count;
        return now;
    }

private:
    double rate;
    uint64_t count = 0;
    uint64_t baseCount = 0;
    double baseSeconds = 0;
};
