#pragma once

#include "host/base/Pass.h"
#include "host/output/SampleLog.h"
#include "host/publish/SamplePublisher.h"

#include <cstdint>
#include <ostream>
#include <string>

// The sample log as a run keeps it: every conversion, the marks and the changes of rate, and
// what it holds written through to its file at least once a second of wall time, so that a run
// that is stopped loses no more. Without a log it keeps nothing. A publisher, when the run has
// one, is given the same as they are made.
class LogKeeper {
public:
    // `now`: the wall time the run starts at, in seconds.
    LogKeeper(SampleLog* log, std::ostream* notices, double now,
              SamplePublisher* publisher = nullptr);

    // `heardAt`: when the input heard it, which a publisher takes for its time: the emulated
    // `seconds`, or in a run timed by the wall clock, the wall clock's.
    void add(Pass pass, double seconds, double heardAt, uint8_t raw) {
        if (log) log->add(pass.sampleIndex(), seconds, raw);
        if (publisher) publisher->add(pass.sampleIndex(), heardAt, raw);
    }
    // A mark at the key poll of `pass`. The first the log has no room for is reported: it and
    // those after it are on the roll only.
    void mark(Pass pass, const std::string& text);
    void rateChanged(uint64_t fromSample, double samplesPerSecond) {
        if (log) log->rateChanged(fromSample, samplesPerSecond);
        if (publisher) publisher->rateChanged(fromSample, samplesPerSecond);
    }
    // A sample's wall-clock time, for a log timed by the wall clock.
    void anchor(const TimeAnchor& anchor) {
        if (log) log->timeAnchored(anchor);
    }
    // Writes what is buffered through to the file when a second has passed since it last did,
    // and says what came of publishing.
    void keepCurrent(double now);

private:
    SampleLog* log;
    std::ostream* notices;
    SamplePublisher* publisher;
    double writtenAt;
    bool roomReported = false;
};
