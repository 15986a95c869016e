#pragma once

#include "platform/MachineHost.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <optional>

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
        if (timeLimit) limitByTime();
    }
    double samplesPerSecond() const { return rate; }
    // Samples started so far.
    uint64_t samples() const { return count; }
    double seconds() const { return baseSeconds + double(count - baseCount) / rate; }

    // The machine stops (MachineHalt, exit code 0) instead of starting sample `last` + 1.
    void stopAfter(uint64_t last) {
        limit = last;
        timeLimit.reset();
    }
    // The machine stops instead of starting a sample at `endSeconds` or later, through every
    // change of rate: at a steady rate, after endSeconds x rate samples.
    void stopAt(double endSeconds) {
        timeLimit = endSeconds;
        limitByTime();
    }

    // A conversion starts a sample: returns its moment and moves the clock on past it.
    double startConversion() {
        const double now = seconds();
        advance();
        return now;
    }
    // The same for a host that does not read the moment: the clock moves on alone.
    void startUntimedConversion() { advance(); }
    // The end of a pass at the key poll; returns the count of samples.
    uint64_t endPass() {
        countedAtPoll = count == countAtPassEnd;
        if (countedAtPoll) advance();
        countAtPassEnd = count;
        return count;
    }
    // After the host has seen the poll, before a key is taken. A pass counted at its poll took
    // no conversion, so nothing marks where the next one starts but the program's next step: at
    // the limit the machine stops here, where a card would stop it at its next conversion.
    void stopAtPollAtLimit() const {
        if (countedAtPoll && count == limit) throw MachineHalt{0, {}};
    }

private:
    void limitByTime() {
        // The samples from here that start before the limit; a product a hair off a whole
        // number (0.1 s at 30 samples a second) is that number, not one more.
        const double before = (*timeLimit - baseSeconds) * rate;
        const double whole = std::round(before);
        const double samples =
            std::fabs(before - whole) <= 1e-9 * std::max(1.0, whole) ? whole : std::ceil(before);
        limit = samples <= 0 ? baseCount
                : samples >= 1.8e19
                    ? UINT64_MAX
                    : baseCount + std::min(uint64_t(samples), UINT64_MAX - baseCount);
    }

    void advance() {
        if (count == limit) throw MachineHalt{0, {}};
        ++count;
    }

    double rate;
    uint64_t count = 0;
    uint64_t countAtPassEnd = 0;
    bool countedAtPoll = false; // the last pass took no conversion
    uint64_t limit = UINT64_MAX;
    std::optional<double> timeLimit;
    uint64_t baseCount = 0;
    double baseSeconds = 0;
};
