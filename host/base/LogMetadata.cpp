#include "host/base/LogMetadata.h"

#include "host/base/Parsing.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <sstream>

namespace {

constexpr std::string_view magic = "chartrec sample log 1";

} // namespace

std::string rateText(double samplesPerSecond) {
    // The fewest digits that read back as the same double (not every libc++ has a floating
    // to_chars).
    char text[32];
    if (samplesPerSecond == std::floor(samplesPerSecond) && std::fabs(samplesPerSecond) < 1e15) {
        std::snprintf(text, sizeof text, "%.0f", samplesPerSecond);
        return text;
    }
    for (int digits = 1; digits <= 17; ++digits) {
        std::snprintf(text, sizeof text, "%.*g", digits, samplesPerSecond);
        if (std::strtod(text, nullptr) == samplesPerSecond) break;
    }
    return text;
}

std::string formatLogMetadata(const LogMetadata& metadata) {
    std::string text(magic);
    text += "\nrate " + rateText(metadata.samplesPerSecond) + "\n";
    if (!metadata.start.empty()) text += "start " + metadata.start + "\n";
    for (const RateChange& change : metadata.rateChanges)
        text += "rate " + rateText(change.samplesPerSecond) + " from " +
                std::to_string(change.fromSample) + "\n";
    return text;
}

std::optional<LogMetadata> parseLogMetadata(std::string_view text) {
    std::istringstream lines{std::string(text)};
    std::string line;
    if (!std::getline(lines, line) || line != magic) return std::nullopt;
    LogMetadata metadata;
    bool rated = false;
    while (std::getline(lines, line)) {
        std::istringstream words(line);
        std::string key, value, from, sample;
        words >> key >> value >> from >> sample;
        if (key == "start") {
            metadata.start = value;
        } else if (key == "rate") {
            const auto rate = parseNumber(value);
            if (!rate || *rate <= 0) return std::nullopt;
            if (from.empty()) {
                metadata.samplesPerSecond = *rate;
                rated = true;
            } else {
                const auto at = parseCount(sample);
                if (from != "from" || !at) return std::nullopt;
                metadata.rateChanges.push_back({*at, *rate});
            }
        }
    }
    if (!rated) return std::nullopt;
    return metadata;
}

std::string isoLocalTime(std::time_t moment) {
    std::tm local{};
    localtime_r(&moment, &local);
    char stamp[40];
    std::strftime(stamp, sizeof stamp, "%Y-%m-%dT%H:%M:%S", &local);
    const long minutes = local.tm_gmtoff / 60;
    const int east = int((minutes < 0 ? -minutes : minutes) % (24 * 60));
    char zone[16];
    std::snprintf(zone, sizeof zone, "%c%02d:%02d", minutes < 0 ? '-' : '+', east / 60, east % 60);
    return std::string(stamp) + zone;
}
