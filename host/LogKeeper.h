#pragma once

#include "host/base/Pass.h"
#include "host/base/WallClockWatch.h"
#include "host/output/SampleLog.h"
#include "host/publish/SamplePublisher.h"

#include <cstdint>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

// The run's sample logs as it keeps them, the one file and the segments: every conversion, the
// marks, the changes of rate and the wall clock's times, and what they hold written through to
// their files at least once a second of wall time, so that a run that is stopped loses no more.
// Without a log it keeps nothing. A publisher, when the run has one, is given the same as they
// are made.
class LogKeeper {
public:
    // `now`: the wall time the run starts at, in seconds.
    LogKeeper(SampleLog* log, SampleLog* segments, std::ostream* notices, double now,
              SamplePublisher* publisher = nullptr);

    // `heardAt`: when the input heard it, which a publisher takes for its time: the emulated
    // `seconds`, or in a run timed by the wall clock, the wall clock's.
    void add(Pass pass, double seconds, double heardAt, uint8_t raw) {
        if (!keeps) return;
        if (log) log->add(pass.sampleIndex(), seconds, raw);
        if (segments) segments->add(pass.sampleIndex(), seconds, raw);
        if (publisher) publisher->add(pass.sampleIndex(), heardAt, raw);
    }
    // Whether there is anything to give the conversions to.
    bool keepsSamples() const { return keeps; }
    // A mark at the key poll of `pass`. The first the log has no room for is reported: it and
    // those after it are on the roll only.
    void mark(Pass pass, const std::string& text);
    void rateChanged(uint64_t fromSample, double samplesPerSecond) {
        each([&](SampleLog& to) { to.rateChanged(fromSample, samplesPerSecond); });
        watch.paceChanged();
        if (publisher) publisher->rateChanged(fromSample, samplesPerSecond);
    }
    // The pace starts afresh after a pause of the run: the wall clock's readings on both sides
    // of the pause are kept, so that no line between two anchors spans it.
    void paceRestarted() { watch.paceChanged(); }
    // A sample's wall-clock time, for a log timed by the wall clock.
    void anchor(const TimeAnchor& anchor) {
        each([&](SampleLog& to) { to.timeAnchored(anchor); });
    }
    // The clocks read after sample `sample`, in a run taken in real time: the logs keep the
    // wall clock's UTC time when it is due (WallClockWatch), and the segments are cut by it.
    // Returns the UTC anchors kept, for the roll to keep the same.
    std::vector<TimeAnchor> clocksRead(uint64_t sample, double monotonic, double utc);
    // The last reading of the clocks kept too, as the run ends; returned, for the roll.
    std::optional<TimeAnchor> keepLastReading();
    // Writes what is buffered through to the file when a second has passed since it last did,
    // and says what came of publishing.
    void keepCurrent(double now);

private:
    template <typename Action> void each(Action action) {
        if (log) action(*log);
        if (segments) action(*segments);
    }

    SampleLog* log;
    SampleLog* segments;
    std::ostream* notices;
    SamplePublisher* publisher;
    bool keeps; // a log, the segments or a publisher
    double writtenAt;
    bool roomReported = false;
    WallClockWatch watch;
};
