#include "host/web/PageLog.h"

#include <span>
#include <utility>

BoundedLog::BoundedLog(std::unique_ptr<SampleLog> kept, uint64_t bound, std::ostream& out)
    : log(std::move(kept)), most(bound), notices(out) {}

void BoundedLog::add(uint64_t sample, double seconds, uint8_t raw) {
    if (keeps(sample)) {
        // Full, or not the next sample: what is held goes first.
        if (held == holds || (held > 0 && sample != heldFrom + held)) kept();
        if (held == 0) heldFrom = sample;
        heldSeconds[held] = seconds;
        heldRaws[held] = raw;
        ++held;
        return;
    }
    if (fullSaid) return;
    fullSaid = true;
    notices << "chartrec: the sample log is full at its first " << most
            << " samples; the run goes on without logging\n";
}

SampleLog& BoundedLog::kept() {
    if (held > 0) {
        // Emptied first: a write that fails stops the run, and these samples are then gone.
        const size_t count = std::exchange(held, 0);
        log->addRun(heldFrom, std::span(heldSeconds).first(count),
                    std::span(heldRaws).first(count));
    }
    return *log;
}

LogExtent BoundedLog::extent() const {
    // What the log holds: the samples held are not in it yet.
    return log->extent();
}

void BoundedLog::timeAnchored(const TimeAnchor& anchor) {
    // Past the bound the last samples kept are timed at the mean rate, as at a run's end.
    if (keeps(anchor.sample)) kept().timeAnchored(anchor);
}

void BoundedLog::rateChanged(uint64_t fromSample, double samplesPerSecond) {
    if (keeps(fromSample)) kept().rateChanged(fromSample, samplesPerSecond);
}

bool BoundedLog::marked(Pass pass, const std::string& text) {
    // Past the bound, the mark is on the roll only, as one the log has no room for.
    return keeps(pass.sampleIndex()) && kept().marked(pass, text);
}
