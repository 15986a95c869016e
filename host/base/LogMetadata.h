#pragma once

#include <cstdint>
#include <ctime>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// What a sample log says about itself beside its samples: the exact rate (a WAV header holds only
// a whole number of samples per second), when the run started, and every change of rate during
// it, so that a replay can reproduce the run.
struct RateChange {
    uint64_t fromSample; // the first sample (from 0) taken at the new rate
    double samplesPerSecond;
    friend bool operator==(const RateChange&, const RateChange&) = default;
};

// An event mark made during the run: after sample `sample` (from 0), with its text.
struct LoggedMark {
    uint64_t sample;
    std::string text;
    friend bool operator==(const LoggedMark&, const LoggedMark&) = default;
};

struct LogMetadata {
    double samplesPerSecond = 0;
    std::string start; // wall-clock start, ISO 8601 with its UTC offset
    std::vector<RateChange> rateChanges;
    std::vector<LoggedMark> marks;
};

// The lines of the metadata ("rate 12.5", "start 2026-12-23T15:04:05+01:00",
// "rate 25 from 1234", "mark 1234 TEXT"), one per line; and read back, nothing when the text is
// not such metadata.
std::string formatLogMetadata(const LogMetadata& metadata);
std::optional<LogMetadata> parseLogMetadata(std::string_view text);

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

// A rate as the logs write it: the shortest text that reads back as the same double.
std::string rateText(double samplesPerSecond);
