#pragma once

#include <cstdint>
#include <ostream>
#include <string>

// Where a run's samples, marks and changes of rate go as they are made, besides its log: a
// broker's subscribers. Called on the run's own thread; none of it may wait for the network.
class SamplePublisher {
public:
    virtual ~SamplePublisher() = default;
    // The run starts now, at `samplesPerSecond`: its samples' seconds count from this moment of
    // the wall clock.
    virtual void started(double samplesPerSecond) = 0;
    // Sample `sample` (from 0), heard `seconds` after the start.
    virtual void add(uint64_t sample, double seconds, uint8_t raw) = 0;
    // A mark made after the last sample added.
    virtual void marked(const std::string& text) = 0;
    virtual void rateChanged(uint64_t fromSample, double samplesPerSecond) = 0;
    // Says on `notices` what came of sending since the last call: the broker lost or back, and
    // what the backlog had to give up.
    virtual void keepCurrent(std::ostream* notices) = 0;
};
