#pragma once

#include "host/base/RunFacts.h"

#include <cstdint>
#include <ctime>
#include <optional>
#include <string>
#include <string_view>

// What a sample log says about itself beside its samples: its run's facts, the exact rate among
// them (a WAV header holds only a whole number of samples per second), so that a replay can
// reproduce the run. As lines ("rate 12.5", "start 2026-12-23T15:04:05+01:00",
// "rate 25 from 1234", "time 4096 0.001234", a sample's wall-clock time in seconds since the
// start, "utc 4096 1798203600.001234", a sample's UTC time in seconds since the epoch,
// "mark 1234 TEXT", a mark by the sample it came after), one per line; and read back,
// nothing when the text is not such metadata.
std::string formatLogMetadata(const RunFacts& facts);
std::optional<RunFacts> parseLogMetadata(std::string_view text);

// A moment as ISO 8601 in local time with its UTC offset: 2026-12-23T15:04:05+01:00.
std::string isoLocalTime(std::time_t moment);

// A moment as isoLocalTime writes it, read back: seconds since the epoch and the UTC offset it
// was written in. Nothing when the text is not such a moment.
struct IsoMoment {
    int64_t epochSeconds;
    int offsetSeconds;
};
std::optional<IsoMoment> parseIsoTime(std::string_view text);
// The wall clock `seconds` after `moment`, in the moment's own UTC offset: "15:04:05", or with
// the date and the offset "2026-12-23 15:04:05 +01:00".
std::string clockText(const IsoMoment& moment, double seconds, bool withDate);

// The UTC time (seconds since the epoch) of sample `index`, by the facts: between their UTC
// anchors where they have them, else from the start; nothing without either.
std::optional<double> utcAtSample(const RunFacts& facts, uint64_t index);

// The run's times (seconds since its start) as its UTC anchors tell them, for a roll timed by the
// wall clock; empty with fewer than two, or no start. The roll's times only go forward: a step
// back of the clock is bridged (TimeSteps).
TimeAnchors wallClockRunTimes(const RunFacts& facts);
// One UTC anchor as those times hold it: seconds since `start`'s whole second, never before it.
// A live roll takes its anchors through it as they come, a replay its log's.
TimeAnchor runTimeOfUtc(const TimeAnchor& utc, const IsoMoment& start);

// A UTC moment to the microsecond: 2026-12-25T13:00:00.000125Z.
std::string isoUtcMicroseconds(double epochSeconds);

// A rate as the logs write it: the shortest text that reads back as the same double.
std::string rateText(double samplesPerSecond);
// A finite number as std::to_chars writes it where a library has the floating one: the fewest
// digits that read back as the same double, fixed or with an exponent whichever is shorter.
std::string shortestText(double value);
