#pragma once

#include "host/base/Pass.h"
#include "host/base/WallClockWatch.h"
#include "host/output/SampleLog.h"

#include <cstdint>
#include <ostream>
#include <string>

// The run's sample logs as it keeps them, the one file and the segments: every conversion, the
// marks, the changes of rate and the wall clock's times, and what they hold written through to
// their files at least once a second of wall time, so that a run that is stopped loses no more.
// Without a log it keeps nothing.
class LogKeeper {
public:
    // `now`: the wall time the run starts at, in seconds.
    LogKeeper(SampleLog* log, SampleLog* segments, std::ostream* notices, double now);

    void add(Pass pass, double seconds, uint8_t raw) {
        if (log) log->add(pass.sampleIndex(), seconds, raw);
        if (segments) segments->add(pass.sampleIndex(), seconds, raw);
    }
    // A mark at the key poll of `pass`. The first the log has no room for is reported: it and
    // those after it are on the roll only.
    void mark(Pass pass, const std::string& text);
    void rateChanged(uint64_t fromSample, double samplesPerSecond) {
        each([&](SampleLog& to) { to.rateChanged(fromSample, samplesPerSecond); });
        watch.paceChanged();
    }
    // A sample's wall-clock time, for a log timed by the wall clock.
    void anchor(const TimeAnchor& anchor) {
        each([&](SampleLog& to) { to.timeAnchored(anchor); });
    }
    // The clocks read after sample `sample`, in a run taken in real time: the logs keep the
    // wall clock's UTC time when it is due (WallClockWatch), and the segments are cut by it.
    void clocksRead(uint64_t sample, double monotonic, double utc);
    // The last reading of the clocks kept too, as the run ends.
    void keepLastReading();
    // Writes what is buffered through to the file when a second has passed since it last did.
    void keepCurrent(double now);

private:
    template <typename Action> void each(Action action) {
        if (log) action(*log);
        if (segments) action(*segments);
    }

    SampleLog* log;
    SampleLog* segments;
    std::ostream* notices;
    double writtenAt;
    bool roomReported = false;
    WallClockWatch watch;
};
