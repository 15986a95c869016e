/*
 * Splits one run's samples over a series of log files cut at whole multiples of the segment length
 * in UTC. cut() finishes the current file, adds its extent to `closed` and opens the next; add()
 * calls it in emulated time and clockRead() in real time. The run numbers its samples throughout,
 * while each file counts from 0, so sample numbers passed on to `segment` have `firstSample` taken
 * off. Anchors and marks for samples before `firstSample` are dropped, as their file is closed.
 */
#include "host/output/RecordSegments.h"

#include "host/base/Quoting.h"
#include "host/output/MseedLog.h"
#include "platform/MachineHost.h"

#include <cerrno>
#include <cmath>
#include <cstring>
#include <sys/stat.h>

namespace {

constexpr int mostCopies = 99; // files of one name in one second: a restart loop, if more

// Makes `path` and the folders above it that are missing; false with the reason.
bool makeFolders(const std::string& path, std::string& error) {
    // The search starts at 1 to pass over a leading slash. For rec/2024/05 it makes rec, rec/2024
    // and then, with no slash left, the whole path; a folder that exists already is no failure.
    for (size_t slash = path.find('/', 1);; slash = path.find('/', slash + 1)) {
        const std::string folder = path.substr(0, slash);
        if (::mkdir(folder.c_str(), 0755) != 0 && errno != EEXIST) {
            error = "cannot make folder " + inQuotes(folder) + ": " + std::strerror(errno);
            return false;
        }
        if (slash == std::string::npos) return true;
    }
}

std::unique_ptr<SampleLog> openSegmentFile(const std::string& path, const SegmentedRecord& plan,
                                           double rate, double utc, LogTimes times,
                                           std::string& error, bool& exists) {
    if (plan.format == RecordFormat::Mseed)
        return openMseedLog(path, rate, utc, plan.station, error, &exists);
    return openSampleLog(path, rate, std::time_t(std::floor(utc)), times, error, LogCreation::New,
                         &exists);
}

} // namespace

std::string segmentPath(const std::string& folder, std::time_t start, RecordFormat format,
                        int copy) {
    std::tm fields{};
    gmtime_r(&start, &fields);
    char day[16], name[32];
    std::strftime(day, sizeof day, "%Y/%m/%d", &fields);
    std::strftime(name, sizeof name, "%Y%m%dT%H%M%SZ", &fields);
    const std::string suffix = copy > 1 ? "-" + std::to_string(copy) : "";
    return folder + "/" + day + "/" + name + suffix + recordExtension(format);
}

double RecordSegments::boundaryBefore(double utc) const {
    // Boundaries count from the epoch, so with segments of 3600 seconds 7325 gives 7200, a full
    // UTC hour.
    return std::floor(utc / plan.segmentSeconds) * plan.segmentSeconds;
}

RecordSegments::RecordSegments(const SegmentedRecord& segmentPlan, double samplesPerSecond,
                               double runStartUtc, LogTimes logTimes, bool realTime)
    : plan(segmentPlan), rate(samplesPerSecond), startUtc(runStartUtc), times(logTimes),
      readingClock(realTime) {}

std::unique_ptr<RecordSegments> RecordSegments::open(const SegmentedRecord& plan,
                                                     double samplesPerSecond, double startUtc,
                                                     LogTimes times, bool realTime,
                                                     std::string& error) {
    std::unique_ptr<RecordSegments> log(
        new RecordSegments(plan, samplesPerSecond, startUtc, times, realTime));
    if (!log->cut(0, startUtc, startUtc, error)) return nullptr;
    return log;
}

bool RecordSegments::cut(uint64_t first, double utc, double named, std::string& error) {
    if (segment) {
        if (!segment->finish(error)) return false;
        // Read after finish(), as an extent taken before it may leave out samples still buffered.
        const LogExtent ended = segment->extent();
        closed = {closed.samples + ended.samples, closed.seconds + ended.seconds};
        segment.reset();
    }
    const auto start = std::time_t(std::floor(named));
    std::string path = segmentPath(plan.folder, start, plan.format);
    if (!makeFolders(path.substr(0, path.rfind('/')), error)) return false;
    bool exists = false;
    // The plain name is tried first, then -2 up to -99. Only a name already taken leads to another
    // try; any other failure returns at once with its reason in `error`.
    for (int copy = 2; !segment; ++copy) {
        segment = openSegmentFile(path, plan, rate, utc, times, error, exists);
        if (segment) break;
        if (!exists || copy > mostCopies) return false;
        path = segmentPath(plan.folder, start, plan.format, copy);
    }
    ++files;
    firstSample = first;
    segmentUtc = utc;
    rowsOffset.reset();
    // Strictly after `utc`: a start at exactly 7200 with segments of 3600 seconds gives 10800.
    // Boundaries passed in a gap make no empty files.
    nextBoundary = (std::floor(utc / plan.segmentSeconds) + 1) * plan.segmentSeconds;
    // The first file of a run in real time is anchored by the run's first reading of the clock.
    firstTimePending = first > 0 || !readingClock;
    if (times == LogTimes::WallClock) segment->timeAnchored({0, 0});
    return true;
}

void RecordSegments::add(uint64_t sample, double seconds, uint8_t raw) {
    // Cutting before the sample is passed on makes a sample exactly on the boundary the first of
    // the new file.
    if (!readingClock && startUtc + seconds >= nextBoundary) {
        std::string error;
        const double utc = startUtc + seconds;
        if (!cut(sample, utc, boundaryBefore(utc), error)) throw MachineHalt{1, error};
    }
    // Done after the cut, so that a change is numbered from the start of the file now open.
    if (pendingRate && pendingRate->fromSample <= sample) {
        if (pendingRate->fromSample > firstSample)
            segment->rateChanged(pendingRate->fromSample - firstSample,
                                 pendingRate->samplesPerSecond);
        pendingRate.reset();
    }
    // The rows' seconds from the segment's whole second of start.
    if (!rowsOffset) rowsOffset = seconds - (segmentUtc - std::floor(segmentUtc));
    if (firstTimePending) {
        segment->utcAnchored({0, segmentUtc});
        firstTimePending = false;
    }
    // To the nanosecond, as the difference of two large times would not be.
    segment->add(sample - firstSample, std::round((seconds - *rowsOffset) * 1e9) / 1e9, raw);
}

void RecordSegments::clockRead(uint64_t sample, double utcSeconds) {
    if (!readingClock) return;
    const std::optional<TimeAnchor> before = lastReading;
    lastReading = TimeAnchor{sample, utcSeconds};
    if (utcSeconds < nextBoundary) return;
    // The next sample's time on the wall clock's line through this reading and the one before.
    const double period = before && sample > before->sample
                              ? (utcSeconds - before->seconds) / double(sample - before->sample)
                              : 0;
    // The closed file ends on an anchor too, so that none of its samples is timed past its last.
    if (sample >= firstSample && (!lastUtc || lastUtc->sample < sample))
        utcAnchored({sample, utcSeconds});
    std::string error;
    // With readings of 3599 at sample 900 and 3601 at sample 1100, the period is 0.01, so a
    // boundary at 3600 starts the new file at sample 1101, timed 3601.01 and named by 3600.
    // Without an earlier reading the period is 0.
    if (!cut(sample + 1, utcSeconds + std::max(0.0, period), boundaryBefore(utcSeconds), error))
        throw MachineHalt{1, error};
    // Times in the new file run from the run's last time anchor, matching the {0, 0} that cut()
    // gave it: with that anchor at 120, one at 125 is passed on as 5.
    if (times == LogTimes::WallClock) rowsOffset = lastRunTime.seconds;
}

void RecordSegments::timeAnchored(const TimeAnchor& anchor) {
    lastRunTime = anchor;
    if (anchor.sample < firstSample) return;
    const double since = times == LogTimes::WallClock && rowsOffset ? *rowsOffset : 0;
    segment->timeAnchored({anchor.sample - firstSample, std::max(0.0, anchor.seconds - since)});
}

void RecordSegments::utcAnchored(const TimeAnchor& anchor) {
    if (anchor.sample < firstSample) return;
    segment->utcAnchored({anchor.sample - firstSample, anchor.seconds});
    lastUtc = anchor;
}

// Held until its sample comes: a file cut there starts at the new rate instead.
void RecordSegments::rateChanged(uint64_t fromSample, double samplesPerSecond) {
    rate = samplesPerSecond;
    pendingRate = RateChange{fromSample, samplesPerSecond};
}

bool RecordSegments::marked(Pass pass, const std::string& text) {
    const uint64_t sample = pass.sampleIndex();
    // True, because false would tell the caller that the log has no room.
    if (sample < firstSample) return true; // the segment it was in is closed
    return segment->marked(Pass::takingSample(sample - firstSample), text);
}

void RecordSegments::writeThrough() {
    segment->writeThrough();
}

bool RecordSegments::finish(std::string& error) {
    // Nothing is open after an earlier finish(), or after a cut that closed a file and could not
    // make the next.
    if (!segment) return true;
    const bool finished = segment->finish(error);
    const LogExtent ended = segment->extent();
    closed = {closed.samples + ended.samples, closed.seconds + ended.seconds};
    segment.reset();
    return finished;
}

LogExtent RecordSegments::extent() const {
    if (!segment) return closed;
    const LogExtent open = segment->extent();
    return {closed.samples + open.samples, closed.seconds + open.seconds};
}

SegmentsWritten RecordSegments::written() const {
    return {files, extent()};
}
