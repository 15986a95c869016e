/*
 * Checks the options of a record kept in segments and builds its settings, stopping at the first
 * fault with the reason in `error`. checkSegmentedRecord takes the folder first, since the others
 * mean nothing without it, then the segment's length, the format and the station. The format must
 * be settled before the station, which only miniSEED takes and parseStationCode reads. Options
 * left empty keep the defaults of SegmentedRecord.
 */
#include "host/options/RecordOptions.h"

#include "host/base/Durations.h"
#include "host/base/FileNames.h"
#include "host/base/Quoting.h"

#include <cerrno>
#include <cmath>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr double secondsADay = 86400;

bool isSeedCharacter(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

} // namespace

// There is no `default`, so that a compiler can warn when a new format is not handled here; Wav
// leaves the switch for the last return.
const char* recordExtension(RecordFormat format) {
    switch (format) {
    case RecordFormat::Csv: return ".csv";
    case RecordFormat::Mseed: return ".mseed";
    case RecordFormat::Wav: break;
    }
    return ".wav";
}

std::optional<StationCode> parseStationCode(std::string_view text, std::string& error) {
    const auto fail = [&](const std::string& why) -> std::optional<StationCode> {
        error = "--station " + inQuotes(std::string(text)) + " " + why;
        return std::nullopt;
    };
    std::string fields[4];
    size_t field = 0;
    for (const char c : text) {
        if (c == '.') {
            // Checked before the next character is stored, so `field` never indexes past the four.
            // "XX.CHART..BHZ" has three dots: it ends at field 3 with the location empty.
            if (++field == 4) return fail("has more than four fields: NET.STA.LOC.CHA");
        } else {
            fields[field] += c;
        }
    }
    if (field != 3) return fail("is not NET.STA.LOC.CHA (four fields, LOC may be empty)");
    struct Field {
        const char* name;
        size_t least, most;
    };
    constexpr Field rules[4] = {
        {"network", 1, 2}, {"station", 1, 5}, {"location", 0, 2}, {"channel", 3, 3}};
    for (size_t i = 0; i < 4; ++i) {
        const std::string& value = fields[i];
        // The range for the location is 0 to 2, so its one wrong length within that, 1, is refused
        // separately.
        if (value.size() < rules[i].least || value.size() > rules[i].most ||
            (i == 2 && value.size() == 1))
            return fail(
                std::string("has a ") + rules[i].name + " of " + std::to_string(value.size()) +
                " characters; miniSEED takes " +
                (i == 2 ? "none or 2"
                 : rules[i].least == rules[i].most
                     ? std::to_string(rules[i].most)
                     : std::to_string(rules[i].least) + " to " + std::to_string(rules[i].most)));
        for (const char c : value)
            if (!isSeedCharacter(c))
                return fail(std::string("has ") + inQuotes(std::string(1, c)) + " in its " +
                            rules[i].name + "; miniSEED takes A to Z and 0 to 9");
    }
    return StationCode{fields[0], fields[1], fields[2], fields[3]};
}

std::optional<SegmentedRecord>
checkSegmentedRecord(const std::string& folder, const std::string& segment,
                     const std::string& format, const std::string& station, std::string& error) {
    // Nothing is returned here with or without a fault. `error` is set only when another option
    // was given and is otherwise left as it was, so the caller should pass it in empty.
    if (folder.empty()) {
        const char* given = !segment.empty()   ? "--segment"
                            : !format.empty()  ? "--record-format"
                            : !station.empty() ? "--station"
                                               : nullptr;
        if (given)
            error = std::string(given) + " says how to write --record-dir, which is not given";
        return std::nullopt;
    }
    SegmentedRecord record;
    record.folder = folder;
    // The folder, or where it is to be made, must take new files.
    struct stat where {};
    const bool exists = ::stat(folder.c_str(), &where) == 0;
    if (exists && !S_ISDIR(where.st_mode)) {
        error = "--record-dir " + inQuotes(folder) + " is not a folder";
        return std::nullopt;
    }
    // A folder that is not there yet is judged by its parent, which must be able to take it.
    // Nothing is made here.
    const std::string maker = exists ? folder : folderOf(folder);
    if (::access((maker + "/").c_str(), W_OK | X_OK) != 0) {
        error = "--record-dir " + inQuotes(folder) + " cannot be written: folder " +
                inQuotes(maker) + ": " + std::strerror(errno);
        return std::nullopt;
    }
    if (!segment.empty()) {
        // Cut at the wall clock's boundaries, a segment is a whole number of minutes that a day
        // divides into, so that every day starts a segment.
        const auto seconds = parseDuration(segment);
        // The null check comes first, as the rest reads the value. 10m is 600 s, 144 to a day, and
        // fits; 90s leaves 30 s over a minute, and 7h (25200 s) leaves 10800 s of the day, so
        // neither does.
        const bool fits = seconds && *seconds >= 60 && *seconds <= secondsADay &&
                          std::fmod(*seconds, 60) == 0 && std::fmod(secondsADay, *seconds) == 0;
        if (!fits) {
            error = "--segment " + inQuotes(segment) +
                    " is not whole minutes that a day divides into (10m, 1h, 1d)";
            return std::nullopt;
        }
        record.segmentSeconds = *seconds;
    }
    if (format == "csv") {
        record.format = RecordFormat::Csv;
    } else if (format == "mseed") {
        record.format = RecordFormat::Mseed;
    } else if (!format.empty() && format != "wav") {
        error = "--record-format " + inQuotes(format) + " is not wav, csv or mseed";
        return std::nullopt;
    }
    if (!station.empty()) {
        // `record.format` is still Wav when no format was typed, so a station alone is refused
        // too.
        if (record.format != RecordFormat::Mseed) {
            error = "--station names miniSEED records; it needs --record-format mseed";
            return std::nullopt;
        }
        const auto code = parseStationCode(station, error);
        if (!code) return std::nullopt;
        record.station = *code;
    }
    return record;
}
