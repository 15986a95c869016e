#pragma once

#include <cstdint>
#include <functional>

// Holds a sampling loop to a rate in wall time. A loop that falls behind catches up at full
// speed, but never by more than a bounded backlog: after a longer stall it starts afresh.
class Pacer {
public:
    using Clock = std::function<double()>; // seconds, monotonic

    static constexpr double maxBacklogSeconds = 0.25;

    Pacer(double samplesPerSecond, Clock clock);
    // With the system's monotonic clock.
    explicit Pacer(double samplesPerSecond);

    // How long sample `sample` has yet to wait: 0 when it is due (and, after a stall longer than
    // the backlog allows, counting starts afresh from it).
    double delayBefore(uint64_t sample);
    // Starts counting afresh from `sample` (after a pause, or a change of rate).
    void restart(uint64_t sample);
    void setRate(double samplesPerSecond, uint64_t sample);
    double rate() const { return samplesPerSecond; }

private:
    double samplesPerSecond;
    Clock clock;
    double startTime;
    uint64_t startSample = 0;
};
