/*
 * Turns seconds since a start into clock readings and elapsed times. split() rounds once for both
 * at() and elapsedText(), and withFraction() adds the decimals to the finished text. The
 * constructor decides whether readings follow the machine's time zone or keep the start's offset,
 * and at() takes the date, time and offset by that choice.
 */
#include "host/roll/RollClock.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <ctime>

namespace {

constexpr int maxDecimals = 3;

// `seconds` (never below 0) as whole seconds and the fraction in units of 10^-decimals, as a
// clock reads them (down), but once and a little generously, so that 1.4999999 written to one
// place is 1.5 and never 1.4.
struct Split {
    long long whole;
    long long fraction;
    int decimals;
};

Split split(double seconds, int decimals) {
    decimals = std::clamp(decimals, 0, maxDecimals);
    long long scale = 1;
    for (int i = 0; i < decimals; ++i)
        scale *= 10;
    // 2.345 to two places is 234 units: whole 2, fraction 34. The upper limit keeps the product
    // within a long long.
    const auto units =
        static_cast<long long>(std::floor(std::clamp(seconds, 0.0, 1e12) * double(scale) + 1e-6));
    return {units / scale, units % scale, decimals};
}

std::string withFraction(std::string text, const Split& at) {
    if (at.decimals == 0) return text;
    char digits[8];
    std::snprintf(digits, sizeof digits, ".%0*lld", at.decimals, at.fraction);
    return text + digits;
}

std::string offsetText(long seconds) {
    const long minutes = (seconds < 0 ? -seconds : seconds) / 60;
    char text[16];
    std::snprintf(text, sizeof text, "%c%02ld:%02ld", seconds < 0 ? '-' : '+', minutes / 60 % 100,
                  minutes % 60);
    return text;
}

} // namespace

RollClock::RollClock(const std::string& startText, Rules rules) : start(parseIsoTime(startText)) {
    if (!start || rules == Rules::Fixed) return;
    std::tm local{};
    const auto moment = std::time_t(start->epochSeconds);
    // The machine's zone is followed only where it gives the start's own offset at that moment;
    // any other start keeps its written offset throughout.
    localRules = localtime_r(&moment, &local) != nullptr && local.tm_gmtoff == start->offsetSeconds;
}

std::optional<ClockReading> RollClock::at(double seconds, int decimals) const {
    if (!start) return std::nullopt;
    const Split at = split(seconds, decimals);
    const auto moment = std::time_t(start->epochSeconds + at.whole);
    std::tm fields{};
    long offset = start->offsetSeconds;
    if (localRules) {
        // The offset is read again for each moment, so it changes where the zone's summer time
        // begins or ends.
        localtime_r(&moment, &fields);
        offset = fields.tm_gmtoff;
    } else {
        // Read as UTC, a moment moved by the offset gives the wall clock at that offset.
        const auto shifted = std::time_t(moment + offset);
        gmtime_r(&shifted, &fields);
    }
    char date[16], time[16];
    std::strftime(date, sizeof date, "%Y-%m-%d", &fields);
    std::strftime(time, sizeof time, "%H:%M:%S", &fields);
    return ClockReading{date, withFraction(time, at), offsetText(offset)};
}

std::string elapsedText(double seconds, int decimals) {
    const Split at = split(seconds, decimals);
    char text[48];
    std::snprintf(text, sizeof text, "+%lld:%02lld:%02lld", at.whole / 3600, at.whole / 60 % 60,
                  at.whole % 60);
    return withFraction(text, at);
}

int decimalsOf(double seconds) {
    double scaled = seconds;
    // 0.25 is tried as 0.25, 2.5 and 25, and the last is whole, so the answer is 2. The tolerance
    // grows with the value, as rounding error does; a third is not whole at any step and gets the
    // maximum.
    for (int decimals = 0; decimals < maxDecimals; ++decimals, scaled *= 10)
        if (std::fabs(scaled - std::round(scaled)) < 1e-6 * std::max(1.0, scaled)) return decimals;
    return maxDecimals;
}
