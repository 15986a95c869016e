#pragma once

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

std::unique_ptr<SampleLog> openSampleLog(const std::string& path, double samplesPerSecond,
                                         std::string& error);
