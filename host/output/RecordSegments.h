#pragma once

#include "host/base/RunFacts.h"
#include "host/options/RecordOptions.h"
#include "host/output/SampleLog.h"

#include <ctime>
#include <memory>
#include <string>

// Where a segment starting at `start` (UTC) is kept: FOLDER/YYYY/MM/DD/YYYYMMDDTHHMMSSZ.EXT, or
// with -2, -3 and on before the extension for the `copy`-th file of that name (a restart within
// the same second).
std::string segmentPath(const std::string& folder, std::time_t start, RecordFormat format,
                        int copy = 1);

// What a record of segments wrote, as the run ends.
struct SegmentsWritten {
    uint64_t files = 0;
    LogExtent extent; // all its samples, and their time from the first to the end of the last
};

// The log in one file a segment of the wall clock (UTC): a segment starts with the first sample
// at or after a boundary (cut by the samples' own times in a run in emulated time, and at the
// first reading of the wall clock past the boundary in a run taken in real time), each file a
// whole log of its own (its start, its rate, the changes, marks and anchors of its samples,
// numbered from its first), none lost or doubled across a cut. The first file starts with the
// run; a file's name is never one that exists, so that nothing written before is touched.
class RecordSegments final : public SampleLog {
public:
    // `startUtc`: the run's start, UTC seconds since the epoch; its first sample's time in a run
    // in emulated time. `realTime`: the run is taken in real time, and its readings of the wall
    // clock (clockRead) time and cut it. Nothing, with the reason, when the first file cannot be
    // made.
    static std::unique_ptr<RecordSegments> open(const SegmentedRecord& plan,
                                                double samplesPerSecond, double startUtc,
                                                LogTimes times, bool realTime, std::string& error);

    void add(uint64_t sample, double seconds, uint8_t raw) override;
    void timeAnchored(const TimeAnchor& anchor) override;
    void utcAnchored(const TimeAnchor& anchor) override;
    void clockRead(uint64_t sample, double utcSeconds) override;
    void rateChanged(uint64_t fromSample, double samplesPerSecond) override;
    bool marked(Pass pass, const std::string& text) override;
    void writeThrough() override;
    bool finish(std::string& error) override;
    LogExtent extent() const override;

    SegmentsWritten written() const;

private:
    RecordSegments(const SegmentedRecord& plan, double samplesPerSecond, double startUtc,
                   LogTimes times, bool realTime);
    // Closes the segment and opens the next with sample `first`, taken at `utc`, named by
    // `named`; false, with the reason, when a file cannot be closed or made.
    bool cut(uint64_t first, double utc, double named, std::string& error);
    // The last boundary at or before `utc`: a cut segment's name.
    double boundaryBefore(double utc) const;

    SegmentedRecord plan;
    double rate;
    double startUtc;
    LogTimes times;
    std::unique_ptr<SampleLog> segment;
    uint64_t firstSample = 0;         // the run's number of the segment's sample 0
    double nextBoundary = 0;          // UTC seconds
    double segmentUtc = 0;            // the time of the segment's first sample
    std::optional<double> rowsOffset; // run seconds less the segment's, from its first sample
    bool readingClock;                // cut by the wall clock's readings, not the samples' times
    bool firstTimePending = true;     // the segment's first sample not yet given its UTC time
    TimeAnchor lastRunTime{};         // the run's last time anchor, for a segment's own
    std::optional<TimeAnchor> lastReading; // of the wall clock, in a run in real time
    std::optional<TimeAnchor> lastUtc;     // the last UTC anchor given, by the run's samples
    std::optional<RateChange> pendingRate; // until the sample it starts at is added
    uint64_t files = 0;
    LogExtent closed; // of the segments closed
};
