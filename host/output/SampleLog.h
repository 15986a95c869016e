#pragma once

#include "host/base/Pass.h"
#include "host/base/RunFacts.h"
#include "host/base/TimeAnchors.h"

#include <cstdint>
#include <ctime>
#include <memory>
#include <span>
#include <string>

// How a log's samples are timed: in emulated time, or by the wall clock (an unpaced run, whose
// inputs are heard in wall time).
enum class LogTimes { Emulated, WallClock };

// What a log holds: its samples, and the time from the start to the end of the last, by the
// log's own times.
struct LogExtent {
    uint64_t samples = 0;
    double seconds = 0;
};

// Every conversion of a run, written as the run goes: .csv rows of sample number, time in
// seconds and raw byte, or an 8-bit unsigned mono .wav. Either also keeps the exact rate, its
// changes and the run's wall-clock start; a log timed by the wall clock keeps the times measured
// (the CSV in its rows, the WAV as time anchors, and its header's rate the mean measured). The
// file is valid after every write; writeThrough() (at least once a second of wall time) puts what
// is buffered in it, and finish() completes it on the disk. A write failure stops the run
// (MachineHalt) and keeps what was written.
class SampleLog {
public:
    virtual ~SampleLog() = default;
    // `seconds`: the sample's emulated time; a log timed by the wall clock takes its times from
    // the anchors instead.
    virtual void add(uint64_t sample, double seconds, uint8_t raw) = 0;
    // Samples `first` on, one after another, as add() would take them one at a time.
    virtual void addRun(uint64_t first, std::span<const double> seconds,
                        std::span<const uint8_t> raws);
    // In a log timed by the wall clock: sample `anchor.sample` was taken at `anchor.seconds`;
    // the samples up to it, added since the anchor before, are timed between the two. The last
    // samples after the last anchor are timed at the mean rate measured when the log finishes.
    // Never stops the run itself (it is also called as the run ends): a write that fails here
    // stops it at the next write through.
    virtual void timeAnchored(const TimeAnchor& anchor) = 0;
    // Sample `anchor.sample` was taken when the wall clock said `anchor.seconds` (UTC, since the
    // epoch). Kept in either log; like timeAnchored, it never stops the run itself.
    virtual void utcAnchored(const TimeAnchor& anchor) = 0;
    // The wall clock read at a poll, after sample `sample` (UTC seconds since the epoch): for a
    // log that is cut at the clock's boundaries.
    virtual void clockRead(uint64_t /*sample*/, double /*utcSeconds*/) {}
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
    // What the file holds; after finish(), all the run gave it.
    virtual LogExtent extent() const = 0;
};

// Whether a log may replace a file of that name, or must be a new file.
enum class LogCreation { Replace, New };

// A .csv or .wav log at `path`; nothing, with the reason in `error`, when it cannot be made (with
// LogCreation::New, `exists` says whether that was because the name is taken).
std::unique_ptr<SampleLog> openSampleLog(const std::string& path, double samplesPerSecond,
                                         std::time_t start, LogTimes times, std::string& error,
                                         LogCreation creation = LogCreation::Replace,
                                         bool* exists = nullptr);
// The same with the start as the log writes it, and the rate (the facts' changes, marks and
// times are not written: the log is told them as the run goes).
std::unique_ptr<SampleLog> openSampleLog(const std::string& path, const RunFacts& start,
                                         LogTimes times, std::string& error,
                                         LogCreation creation = LogCreation::Replace,
                                         bool* exists = nullptr);

// Each kind alone, as openSampleLog chooses between them by the name's extension: nothing, with
// the reason in `error` (errno still says whether the name was taken), when it cannot be made.
std::unique_ptr<SampleLog> openCsvLog(const std::string& path, const RunFacts& start,
                                      LogTimes times, LogCreation creation, std::string& error);
std::unique_ptr<SampleLog> openWavLog(const std::string& path, const RunFacts& start,
                                      LogTimes times, LogCreation creation, std::string& error);
