#pragma once

#include "platform/AnalogInput.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// Every conversion of a run, written as the run goes: .csv rows of sample number, emulated time
// and raw byte, or an 8-bit unsigned mono .wav at the run's rate. The file is complete and valid
// once finish() has run; a write failure stops the run and keeps what was written.
class SampleLog {
public:
    virtual ~SampleLog() = default;
    virtual void add(uint64_t sample, double seconds, uint8_t raw) = 0;
    // Writes what is buffered and completes the file; false with the reason when that fails.
    virtual bool finish(std::string& error) = 0;
};

// Whether the name asks for a log format we write (.csv or .wav).
bool isSampleLogName(const std::string& path);

std::unique_ptr<SampleLog> openSampleLog(const std::string& path, double samplesPerSecond,
                                         std::string& error);

// Passes the input through and logs every conversion it makes.
class RecordingInput final : public AnalogInput {
public:
    RecordingInput(AnalogInput& input, SampleLog& log) : input(input), log(log) {}
    uint8_t convert(double seconds) override {
        const uint8_t raw = input.convert(seconds);
        log.add(count++, seconds, raw);
        return raw;
    }

private:
    AnalogInput& input;
    SampleLog& log;
    uint64_t count = 0;
};
