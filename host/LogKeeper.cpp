/*
 * Hands marks and clock readings to whichever of the two logs are there, marks to the publisher
 * too, and writes the logs through from keepCurrent, which the run has to call regularly.
 */
#include "host/LogKeeper.h"

#include "host/base/Quoting.h"

namespace {

constexpr double logPeriod = 1.0; // the most wall time a log keeps in memory

} // namespace

LogKeeper::LogKeeper(SampleLog* sampleLog, SampleLog* segmentLog, std::ostream* noticeStream,
                     double now, SamplePublisher* runPublisher)
    : log(sampleLog), segments(segmentLog), notices(noticeStream), publisher(runPublisher),
      keeps(log || segments || publisher), writtenAt(now) {}

void LogKeeper::mark(Pass pass, const std::string& text) {
    if (publisher) publisher->marked(text);
    bool kept = true;
    // marked() stands before kept in the test, so the second log is given the mark even when the
    // first had no room.
    each([&](SampleLog& to) { kept = to.marked(pass, text) && kept; });
    if (kept || roomReported) return;
    roomReported = true;
    if (notices)
        *notices << "chartrec: the sample log has no room for more marks; mark " << inQuotes(text)
                 << " and those after it are on the roll only\n";
}

std::vector<TimeAnchor> LogKeeper::clocksRead(uint64_t sample, double monotonic, double utc) {
    // Watched without a log too: the roll keeps the anchors.
    std::vector<TimeAnchor> kept = watch.read(sample, monotonic, utc);
    for (const TimeAnchor& anchor : kept)
        each([&](SampleLog& to) { to.utcAnchored(anchor); });
    // The segments are given every reading, not just those the watch keeps as anchors.
    if (segments) segments->clockRead(sample, utc);
    return kept;
}

std::optional<TimeAnchor> LogKeeper::keepLastReading() {
    const auto last = watch.unkept();
    if (last) each([&](SampleLog& to) { to.utcAnchored(*last); });
    return last;
}

void LogKeeper::keepCurrent(double now) {
    // Done before the early return, so a publisher is served at every call, with or without a log.
    if (publisher) publisher->keepCurrent(notices);
    if ((!log && !segments) || now - writtenAt < logPeriod) return;
    each([](SampleLog& to) { to.writeThrough(); });
    writtenAt = now;
}
