#pragma once

#include "host/sources/AnalogInput.h"

#include <cstdint>
#include <vector>

// A sample log's samples played back one a conversion, whatever the rate, so that a replay
// makes the chart the log's run made. Heard in emulated time (a conversion without its pass) at
// the log's own starting rate. After the end the input is at the zero level; with `stopAtEnd`
// the first conversion past the end stops the run instead.
class LoggedSamples final : public AnalogInput {
public:
    LoggedSamples(std::vector<uint8_t> samples, double samplesPerSecond, bool stopAtEnd);
    uint8_t convert(double seconds) override;
    uint8_t convertNumbered(Pass pass, double seconds) override;

private:
    uint8_t sampleAt(double index);

    std::vector<uint8_t> samples;
    double samplesPerSecond;
    bool stopAtEnd;
};
