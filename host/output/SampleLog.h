#pragma once

#include "host/base/Pass.h"

#include <cstdint>
#include <ctime>
#include <memory>
#include <string>

// Every conversion of a run, written as the run goes: .csv rows of sample number, emulated time
// and raw byte, or an 8-bit unsigned mono .wav. Either also keeps the exact rate, its changes and
// the run's wall-clock start. The file is valid after every write; writeThrough() (at least once
// a second of wall time) puts what is buffered in it, and finish() completes it on the disk. A
// write failure stops the run (MachineHalt) and keeps what was written.
class SampleLog {
public:
    virtual ~SampleLog() = default;
    virtual void add(uint64_t sample, double seconds, uint8_t raw) = 0;
    // From sample `fromSample` (from 0) on, the run takes `samplesPerSecond`.
    virtual void rateChanged(uint64_t fromSample, double samplesPerSecond) = 0;
    // An event mark at the key poll of pass `pass`, written after its sample. False when the log
    // has no room left for it (a WAV log keeps its marks in a region of fixed size before the
    // samples).
    virtual bool marked(Pass pass, const std::string& text) = 0;
    virtual void writeThrough() = 0;
    // Writes what is buffered, completes the file and syncs it; false when that fails, with the
    // reason in `error` unless the failure was reported already.
    virtual bool finish(std::string& error) = 0;
};

std::unique_ptr<SampleLog> openSampleLog(const std::string& path, double samplesPerSecond,
                                         std::time_t start, std::string& error);
