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

struct LogMetadata {
    double samplesPerSecond = 0;
    std::string start; // wall-clock start, ISO 8601 with its UTC offset
    std::vector<RateChange> rateChanges;
};

// The lines of the metadata ("rate 12.5", "start 2026-12-23T15:04:05+01:00",
// "rate 25 from 1234"), one per line; and read back, nothing when the text is not such metadata.
std::string formatLogMetadata(const LogMetadata& metadata);
std::optional<LogMetadata> parseLogMetadata(std::string_view text);

// A moment as ISO 8601 in local time with its UTC offset: 2026-12-23T15:04:05+01:00.
std::string isoLocalTime(std::time_t moment);

// A rate as the logs write it: the shortest text that reads back as the same double.
std::string rateText(double samplesPerSecond);
