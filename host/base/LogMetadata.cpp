/*
 * Writes the facts of a run as lines of text and reads them back, with conversions for numbers and
 * times. formatLogMetadata and parseLogMetadata must change together, since one reads by word
 * position what the other writes. The remaining functions map sample indexes to clock time, using
 * recorded UTC anchors where there are some and otherwise counting from the parsed start time.
 * Times are handled as seconds since 1970, and a zone offset matters only for reading and showing
 * them.
 */
#include "host/base/LogMetadata.h"

#include "host/base/Parsing.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <sstream>

namespace {

// The parser compares the whole first line with this, so changing it makes existing logs
// unreadable.
constexpr std::string_view magic = "chartrec sample log 1";

} // namespace

std::string rateText(double samplesPerSecond) {
    // The fewest digits that read back as the same double (not every libc++ has a floating
    // to_chars).
    char text[32];
    // Whole rates are written out in full, because %g would turn 20 into 2e+01 at one digit.
    if (samplesPerSecond == std::floor(samplesPerSecond) && std::fabs(samplesPerSecond) < 1e15) {
        std::snprintf(text, sizeof text, "%.0f", samplesPerSecond);
        return text;
    }
    // Seventeen significant digits are enough to identify a double, so the loop ends with a text
    // that reads back exactly; 18.2 stops at three.
    for (int digits = 1; digits <= 17; ++digits) {
        std::snprintf(text, sizeof text, "%.*g", digits, samplesPerSecond);
        if (std::strtod(text, nullptr) == samplesPerSecond) break;
    }
    return text;
}

// Finds the digits in scientific form, then builds a fixed and an exponential text from them and
// returns the shorter. 1500 has digits 15 and exponent 3, giving "1500" against "1.5e+03"; 100000
// comes out as "1e+05".
std::string shortestText(double value) {
    // The fewest significant digits that read back as the value, correctly rounded: the closest
    // of that many digits, as to_chars picks.
    char scientific[40];
    int digits = 1;
    for (; digits <= 17; ++digits) {
        std::snprintf(scientific, sizeof scientific, "%.*e", digits - 1, value);
        if (std::strtod(scientific, nullptr) == value) break;
    }
    const bool negative = scientific[0] == '-';
    std::string mantissa;
    const char* at = scientific + (negative ? 1 : 0);
    for (; *at != 'e'; ++at)
        if (*at != '.') mantissa += *at;
    // Keeps one digit, so that zero stays "0".
    while (mantissa.size() > 1 && mantissa.back() == '0')
        mantissa.pop_back();
    const int exponent = std::atoi(at + 1);
    const int count = int(mantissa.size());
    std::string fixed;
    // The decimal point falls at or behind the last digit, so there is no fraction.
    if (exponent >= count - 1) {
        // A whole number: its exact digits, as to_chars gives them past the shortest.
        char whole[400];
        std::snprintf(whole, sizeof whole, "%.0f", negative ? -value : value);
        fixed = whole;
    } else if (exponent >= 0)
        fixed =
            mantissa.substr(0, size_t(exponent + 1)) + "." + mantissa.substr(size_t(exponent + 1));
    else
        fixed = "0." + std::string(size_t(-exponent - 1), '0') + mantissa;
    char power[16];
    std::snprintf(power, sizeof power, "e%c%02d", exponent < 0 ? '-' : '+', std::abs(exponent));
    const std::string exponential =
        mantissa.substr(0, 1) + (count > 1 ? "." + mantissa.substr(1) : "") + power;
    // The shorter of the two, fixed on a tie.
    const std::string& shorter = exponential.size() < fixed.size() ? exponential : fixed;
    return (negative ? "-" : "") + shorter;
}

std::string formatLogMetadata(const RunFacts& metadata) {
    std::string text(magic);
    // This first rate has no "from", which is how the parser tells the starting rate from later
    // changes.
    text += "\nrate " + rateText(metadata.samplesPerSecond) + "\n";
    if (!metadata.start.empty()) text += "start " + metadata.start + "\n";
    for (const RateChange& change : metadata.rateChanges)
        text += "rate " + rateText(change.samplesPerSecond) + " from " +
                std::to_string(change.fromSample) + "\n";
    for (const TimeAnchor& anchor : metadata.times.list()) {
        // To the microsecond: rounding keeps the times in order.
        char seconds[40];
        std::snprintf(seconds, sizeof seconds, "%.6f", anchor.seconds);
        text += "time " + std::to_string(anchor.sample) + " " + seconds + "\n";
    }
    for (const TimeAnchor& anchor : metadata.utcTimes.list()) {
        char seconds[40];
        std::snprintf(seconds, sizeof seconds, "%.6f", anchor.seconds);
        text += "utc " + std::to_string(anchor.sample) + " " + seconds + "\n";
    }
    for (const RunMark& mark : metadata.marks)
        text += "mark " + std::to_string(mark.pass.sampleIndex()) + " " + mark.text + "\n";
    return text;
}

// Gives nothing when the first line differs, a known line is malformed or no starting rate
// appears. Lines with other keys are passed over.
std::optional<RunFacts> parseLogMetadata(std::string_view text) {
    std::istringstream lines{std::string(text)};
    std::string line;
    if (!std::getline(lines, line) || line != magic) return std::nullopt;
    RunFacts metadata;
    bool rated = false;
    while (std::getline(lines, line)) {
        std::istringstream words(line);
        // Fresh for each line, so words missing from a short line stay empty; the checks on `from`
        // and `sample` depend on that.
        std::string key, value, from, sample;
        words >> key >> value >> from >> sample;
        if (key == "start") {
            metadata.start = value;
        } else if (key == "mark") {
            const auto at = parseCount(value);
            // Position 5 is just past "mark ", so this finds the space after the index. The text
            // is cut from the line, not read as words, to keep its own spaces: "mark 120 pen up"
            // gives "pen up".
            const size_t textAt = line.find(' ', 5);
            if (!at || textAt == std::string::npos || textAt + 1 >= line.size())
                return std::nullopt;
            metadata.marks.push_back({Pass::takingSample(*at), line.substr(textAt + 1)});
        } else if (key == "time") {
            const auto at = parseCount(value);
            const auto seconds = parseNumber(from);
            const auto& list = metadata.times.list();
            // Samples must rise, but equal seconds are accepted, since rounding to the microsecond
            // can make two close times the same. The negated comparison also refuses a NaN.
            if (!at || !seconds || !(*seconds >= 0) || !sample.empty() ||
                (!list.empty() && (*at <= list.back().sample || *seconds < list.back().seconds)))
                return std::nullopt;
            metadata.times.add({*at, *seconds});
        } else if (key == "utc") {
            const auto at = parseCount(value);
            const auto seconds = parseNumber(from);
            // Unlike the run's times, UTC seconds may go back from one anchor to the next; only
            // the samples must rise.
            const auto& list = metadata.utcTimes.list();
            if (!at || !seconds || !(*seconds >= 0) || !sample.empty() ||
                (!list.empty() && *at <= list.back().sample))
                return std::nullopt;
            metadata.utcTimes.add({*at, *seconds});
        } else if (key == "rate") {
            const auto rate = parseNumber(value);
            if (!rate || *rate <= 0) return std::nullopt;
            if (from.empty()) {
                metadata.samplesPerSecond = *rate;
                rated = true;
            } else {
                // A change reads "rate 50 from 1200", so the sample index is the fourth word.
                const auto at = parseCount(sample);
                if (from != "from" || !at) return std::nullopt;
                metadata.rateChanges.push_back({*at, *rate});
            }
        }
    }
    if (!rated) return std::nullopt;
    return metadata;
}

// Writes the 25-character form that parseIsoTime reads, for years of four digits.
std::string isoLocalTime(std::time_t moment) {
    std::tm local{};
    localtime_r(&moment, &local);
    char stamp[40];
    std::strftime(stamp, sizeof stamp, "%Y-%m-%dT%H:%M:%S", &local);
    // tm_gmtoff counts seconds east of UTC. At -12600 this is -210 minutes, shown as "-03:30"; the
    // sign is printed separately so that it does not appear in both fields.
    const long minutes = local.tm_gmtoff / 60;
    const int east = int((minutes < 0 ? -minutes : minutes) % (24 * 60));
    char zone[16];
    std::snprintf(zone, sizeof zone, "%c%02d:%02d", minutes < 0 ? '-' : '+', east / 60, east % 60);
    return std::string(stamp) + zone;
}

std::optional<IsoMoment> parseIsoTime(std::string_view text) {
    // 2026-12-23T15:04:05+01:00: 25 characters, every field in its place.
    if (text.size() != 25 || text[4] != '-' || text[7] != '-' || text[10] != 'T' ||
        text[13] != ':' || text[16] != ':' || (text[19] != '+' && text[19] != '-') ||
        text[22] != ':')
        return std::nullopt;
    const auto field = [&](size_t at, size_t length) -> std::optional<int> {
        int value = 0;
        const auto [end, status] =
            std::from_chars(text.data() + at, text.data() + at + length, value);
        // All characters of the field must be used, or "5:" would pass as 5.
        if (status != std::errc() || end != text.data() + at + length) return std::nullopt;
        return value;
    };
    const auto year = field(0, 4), month = field(5, 2), day = field(8, 2), hour = field(11, 2),
               minute = field(14, 2), second = field(17, 2), zoneHours = field(20, 2),
               zoneMinutes = field(23, 2);
    // Second 60 is allowed for leap seconds; timegm carries it into the next minute.
    if (!year || !month || !day || !hour || !minute || !second || !zoneHours || !zoneMinutes ||
        *month < 1 || *month > 12 || *day < 1 || *day > 31 || *hour > 23 || *minute > 59 ||
        *second > 60 || *zoneHours > 23 || *zoneMinutes > 59)
        return std::nullopt;
    std::tm fields{};
    fields.tm_year = *year - 1900;
    fields.tm_mon = *month - 1;
    fields.tm_mday = *day;
    fields.tm_hour = *hour;
    fields.tm_min = *minute;
    fields.tm_sec = *second;
    const int offset = (text[19] == '-' ? -1 : 1) * (*zoneHours * 3600 + *zoneMinutes * 60);
    // timegm reads the fields as UTC, so taking the offset away gives the true moment:
    // 15:04:05+01:00 is 14:04:05 UTC. The offset is kept for showing times in the original zone.
    return IsoMoment{int64_t(timegm(&fields)) - offset, offset};
}

// Shows the moment `seconds` after the given one, with part seconds cut off.
std::string clockText(const IsoMoment& moment, double seconds, bool withDate) {
    // The limits keep the conversion to an integer in range and never show a time before the
    // start.
    const double whole = std::floor(std::clamp(seconds, 0.0, 1e12));
    const std::time_t local =
        std::time_t(moment.epochSeconds + int64_t(whole) + moment.offsetSeconds);
    // The offset is already added, so gmtime_r gives the local fields without using the host's own
    // time zone. The offset of the start holds throughout, even if the zone's clock changes during
    // the run.
    std::tm fields{};
    gmtime_r(&local, &fields);
    char text[64];
    std::strftime(text, sizeof text, withDate ? "%Y-%m-%d %H:%M:%S" : "%H:%M:%S", &fields);
    if (!withDate) return text;
    const int minutes =
        (moment.offsetSeconds < 0 ? -moment.offsetSeconds : moment.offsetSeconds) / 60;
    char zone[16];
    std::snprintf(zone, sizeof zone, " %c%02d:%02d", moment.offsetSeconds < 0 ? '-' : '+',
                  minutes / 60, minutes % 60);
    return text + std::string(zone);
}

std::optional<double> utcAtSample(const RunFacts& facts, uint64_t index) {
    const auto& anchors = facts.utcTimes.list();
    if (!anchors.empty()) {
        // Between two anchors on the line between them; past either end, by the run's own times
        // from the nearest.
        if (index > anchors.front().sample && index < anchors.back().sample)
            return facts.utcTimes.secondsAt(double(index), facts.samplesPerSecond);
        // With a single anchor, front and back are the same and serve every index.
        const TimeAnchor& nearest =
            index <= anchors.front().sample ? anchors.front() : anchors.back();
        // An anchor at UTC second 500, with the index two run seconds later, gives 502; at the
        // anchor itself the difference is 0.
        return nearest.seconds + runSecondsAtSample(facts, index) -
               runSecondsAtSample(facts, nearest.sample);
    }
    // Without anchors an unreadable or empty start leaves nothing to count from.
    const auto start = parseIsoTime(facts.start);
    if (!start) return std::nullopt;
    return double(start->epochSeconds) + runSecondsAtSample(facts, index);
}

// Expresses the UTC anchors as seconds since the start. The result is empty without a readable
// start or with fewer than two anchors, as one point gives no rate.
TimeAnchors wallClockRunTimes(const RunFacts& facts) {
    TimeAnchors times;
    const auto start = parseIsoTime(facts.start);
    if (!start || facts.utcTimes.list().size() < 2) return times;
    for (const TimeAnchor& anchor : facts.utcTimes.list())
        times.add(runTimeOfUtc(anchor, *start));
    return times;
}

TimeAnchor runTimeOfUtc(const TimeAnchor& utc, const IsoMoment& start) {
    // An anchor from before the start second becomes 0 instead of a negative run time.
    return {utc.sample, std::max(0.0, utc.seconds - double(start.epochSeconds))};
}

std::string isoUtcMicroseconds(double epochSeconds) {
    // floor keeps the fraction positive before 1970 too: -0.25 becomes second -1 and 750000
    // microseconds.
    const double whole = std::floor(epochSeconds);
    auto micros = std::llround((epochSeconds - whole) * 1e6);
    auto seconds = std::time_t(whole);
    // Rounding can reach a full second: 1.9999997 gives 1000000 microseconds, which must become
    // second 2 with .000000 to fit six digits.
    if (micros >= 1000000) micros -= 1000000, ++seconds;
    std::tm fields{};
    gmtime_r(&seconds, &fields);
    char text[64];
    std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%S", &fields);
    char fraction[32];
    std::snprintf(fraction, sizeof fraction, ".%06lldZ", static_cast<long long>(micros));
    return text + std::string(fraction);
}
