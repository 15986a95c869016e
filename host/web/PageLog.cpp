#include "host/web/PageLog.h"

BoundedLog::BoundedLog(std::unique_ptr<SampleLog> kept, uint64_t bound, std::ostream& out)
    : log(std::move(kept)), most(bound), notices(out) {}

void BoundedLog::add(uint64_t sample, double seconds, uint8_t raw) {
    if (keeps(sample)) {
        log->add(sample, seconds, raw);
        return;
    }
    if (fullSaid) return;
    fullSaid = true;
    notices << "chartrec: the sample log is full at its first " << most
            << " samples; the run goes on without logging\n";
}

void BoundedLog::timeAnchored(const TimeAnchor& anchor) {
    // Past the bound the last samples kept are timed at the mean rate, as at a run's end.
    if (keeps(anchor.sample)) log->timeAnchored(anchor);
}

void BoundedLog::rateChanged(uint64_t fromSample, double samplesPerSecond) {
    if (keeps(fromSample)) log->rateChanged(fromSample, samplesPerSecond);
}

bool BoundedLog::marked(Pass pass, const std::string& text) {
    // Past the bound, the mark is on the roll only, as one the log has no room for.
    return keeps(pass.sampleIndex()) && log->marked(pass, text);
}
