/*
 * Converts between seconds and text such as "1h30m", in both directions. Both functions walk the
 * same unit table from days down to seconds, so its order decides which texts are accepted and how
 * they are written.
 */
#include "host/base/Durations.h"

#include "host/base/Parsing.h"

#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>

namespace {

struct TimeUnit {
    char letter;
    double seconds;
};
// Must stay largest first: the parser only moves forward through it, and the writer divides down
// it.
constexpr std::array<TimeUnit, 4> timeUnits{{{'d', 86400}, {'h', 3600}, {'m', 60}, {'s', 1}}};

bool isNumberCharacter(char c) {
    return (c >= '0' && c <= '9') || c == '.' || c == 'e' || c == 'E' || c == '-' || c == '+';
}

} // namespace

// Tries the text as plain seconds first, then as number and letter pairs. "1h30m" adds 3600 and
// 1800 to give 5400.
std::optional<double> parseDuration(std::string_view text) {
    const auto unsigned_ = [](std::string_view number) -> std::optional<double> {
        if (number.empty() || number[0] == '-') return std::nullopt;
        return parseNumber(number);
    };
    if (text.empty()) return std::nullopt;
    if (const auto seconds = unsigned_(text)) return seconds;
    double total = 0;
    size_t nextUnit = 0; // units go largest first, each once
    while (!text.empty()) {
        size_t length = 0;
        while (length < text.size() && isNumberCharacter(text[length]))
            ++length;
        const auto number = unsigned_(text.substr(0, length));
        // A number without a letter is refused here, so "1h30" is not a duration.
        if (!number || length == text.size()) return std::nullopt;
        const char letter = text[length];
        // The search never goes back, so a repeated or larger unit such as the h in "30m1h" runs
        // off the table and is refused.
        while (nextUnit < timeUnits.size() && timeUnits[nextUnit].letter != letter)
            ++nextUnit;
        if (nextUnit == timeUnits.size()) return std::nullopt;
        total += *number * timeUnits[nextUnit++].seconds;
        text.remove_prefix(length + 1);
    }
    if (!std::isfinite(total)) return std::nullopt;
    return total;
}

std::string durationText(double seconds) {
    if (!(seconds > 0)) return "0s";
    char text[64];
    if (seconds < 1) {
        std::snprintf(text, sizeof text, "%.6f", seconds);
    } else {
        const double milliseconds = std::round(seconds * 1000);
        // Longer times stay in plain seconds, so that the conversion to uint64_t below is in
        // range.
        if (milliseconds >= 1e18) {
            std::snprintf(text, sizeof text, "%.0fs", seconds);
            return text;
        }
        auto left = uint64_t(milliseconds);
        std::string whole;
        for (const TimeUnit& unit : timeUnits) {
            if (unit.letter == 's') break;
            const uint64_t perUnit = uint64_t(unit.seconds) * 1000;
            if (left >= perUnit) whole += std::to_string(left / perUnit) + unit.letter;
            left %= perUnit;
        }
        // Nothing is left for seconds, as in "1h30m". `whole` cannot be empty, since at least 1000
        // ms came in.
        if (left == 0) return whole;
        std::snprintf(text, sizeof text, "%s%llu.%03llu", whole.c_str(),
                      static_cast<unsigned long long>(left / 1000),
                      static_cast<unsigned long long>(left % 1000));
    }
    // The fraction without its trailing zeros.
    std::string shown = text;
    // The point stops the trimming: "1m20.000" becomes "1m20", keeping the zero of 20.
    if (shown.find('.') != std::string::npos) {
        shown.erase(shown.find_last_not_of('0') + 1);
        if (shown.back() == '.') shown.pop_back();
    }
    return shown + "s";
}
