#pragma once

#include "host/output/SampleLog.h"

#include <cstdint>
#include <memory>
#include <ostream>

// The page keeps its sample log in the browser's memory, a byte a sample: up to pageLogSamples
// (128 MiB: more than a week at 200 samples a second, some four minutes unpaced), then the run
// goes on unlogged and the log keeps its first samples.
inline constexpr uint64_t pageLogSamples = uint64_t(128) << 20;

// A log that keeps the first `most` samples and what comes with them (changes of rate, marks and
// times), and from there on nothing, said once on `notices`.
class BoundedLog final : public SampleLog {
public:
    BoundedLog(std::unique_ptr<SampleLog> log, uint64_t most, std::ostream& notices);

    void add(uint64_t sample, double seconds, uint8_t raw) override;
    void timeAnchored(const TimeAnchor& anchor) override;
    void utcAnchored(const TimeAnchor& anchor) override {
        if (keeps(anchor.sample)) log->utcAnchored(anchor);
    }
    void rateChanged(uint64_t fromSample, double samplesPerSecond) override;
    bool marked(Pass pass, const std::string& text) override;
    void writeThrough() override { log->writeThrough(); }
    bool finish(std::string& error) override { return log->finish(error); }
    LogExtent extent() const override { return log->extent(); }

private:
    bool keeps(uint64_t sample) const { return sample < most; }

    std::unique_ptr<SampleLog> log;
    uint64_t most;
    std::ostream& notices;
    bool fullSaid = false;
};
