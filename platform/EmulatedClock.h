#pragma once

#include "platform/MachineHost.h"

#include <cstdint>

// Emulated time and the machine's one count of samples. Each conversion of the sound card is a
// sample and moves the time on by one sample period; a pass of the key poll in which no
// conversion came (no card answers the program's port) counts as a sample too, so that the
// count is the program's own passes either way. A change of rate keeps the time reached so far.
class EmulatedClock {
public:
    explicit EmulatedClock(double samplesPerSecond = 200.0) : rate(samplesPerSecond) {}

    void setSamplesPerSecond(double samplesPerSecond) {
        baseSeconds = seconds();
        baseCount = count;
        rate = samplesPerSecond;
    }
    // Samples started so far.
    uint64_t samples() const { return count; }
    double seconds() const { return baseSeconds + double(count - baseCount) / rate; }

    // The machine stops (MachineHalt, exit code 0) instead of starting sample `last` + 1.
    void stopAfter(uint64_t last) { limit = last; }

    // A conversion starts a sample: returns its moment and moves the clock on past it.
    double startConversion() {
        const double now = seconds();
        advance();
        return now;
    }
    // The end of a pass at the key poll; returns the count of samples.
    uint64_t endPass() {
        if (count == countAtPassEnd) advance();
        countAtPassEnd = count;
        return count;
    }

private:
    void advance() {
        if (count == limit) throw MachineHalt{0, {}};
        ++count;
    }

    double rate;
    uint64_t count = 0;
    uint64_t countAtPassEnd = 0;
    uint64_t limit = UINT64_MAX;
    uint64_t baseCount = 0;
    double baseSeconds = 0;
};
