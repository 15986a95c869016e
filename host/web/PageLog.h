#pragma once

#include "host/output/SampleLog.h"

#include <array>
#include <cstdint>
#include <memory>
#include <ostream>

// The page keeps its sample log in the browser's memory, a byte a sample: up to pageLogSamples
// (128 MiB: more than a week at 200 samples a second, some four minutes unpaced), then the run
// goes on unlogged and the log keeps its first samples.
inline constexpr uint64_t pageLogSamples = uint64_t(128) << 20;

// A log that keeps the first `most` samples and what comes with them (changes of rate, marks and
// times), and from there on nothing, said once on `notices`. The samples go to the log a few
// hundred at a time (a call through SampleLog a sample was a tenth of the page's time unpaced):
// the ones held are handed on before anything else reaches the log, a write through, a save or
// the end included, so that the log is always told everything in the order it came.
class BoundedLog final : public SampleLog {
public:
    BoundedLog(std::unique_ptr<SampleLog> log, uint64_t most, std::ostream& notices);

    void add(uint64_t sample, double seconds, uint8_t raw) override;
    void timeAnchored(const TimeAnchor& anchor) override;
    void utcAnchored(const TimeAnchor& anchor) override {
        if (keeps(anchor.sample)) kept().utcAnchored(anchor);
    }
    void rateChanged(uint64_t fromSample, double samplesPerSecond) override;
    bool marked(Pass pass, const std::string& text) override;
    void writeThrough() override { kept().writeThrough(); }
    bool finish(std::string& error) override { return kept().finish(error); }
    LogExtent extent() const override;

private:
    bool keeps(uint64_t sample) const { return sample < most; }
    // The log, told the samples held first: the only way to it.
    SampleLog& kept();

    std::unique_ptr<SampleLog> log;
    uint64_t most;
    std::ostream& notices;
    bool fullSaid = false;
    // Samples from heldFrom on, not yet handed to the log.
    static constexpr size_t holds = 256;
    std::array<double, holds> heldSeconds{};
    std::array<uint8_t, holds> heldRaws{};
    size_t held = 0;
    uint64_t heldFrom = 0;
};
