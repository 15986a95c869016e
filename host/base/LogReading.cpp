/*
 * Turns the text of a CSV log or the bytes of a WAV log back into samples and run facts. For CSV,
 * readCsvLog checks the first line and feeds the following ones to CsvLines, whose flags and
 * running count decide what a line may be; finish then refuses a log without a rate or samples.
 * For WAV, readWavLog walks the chunks up to the data. A refused log gives nothing and leaves the
 * reason in `error`. CsvRows goes over the rows again and relies on that first reading.
 */
#include "host/base/LogReading.h"

#include "host/base/LogMetadata.h"
#include "host/base/Parsing.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr std::string_view csvMagic = "# chartrec sample log";
constexpr std::string_view csvColumns = "sample,seconds,raw";
constexpr std::string_view unpacedRate =
    "max: unpaced, the seconds by the wall clock since the start";

// Needs four bytes from `at` on, which callers check first. The cast keeps a byte above 127 from
// extending its sign into the higher ones; 10 00 00 00 (hex) gives 16.
uint32_t little32(std::string_view bytes, size_t at) {
    uint32_t value = 0;
    for (int i = 3; i >= 0; --i)
        value = value << 8 | uint8_t(bytes[at + size_t(i)]);
    return value;
}

uint16_t little16(std::string_view bytes, size_t at) {
    return uint16_t(uint8_t(bytes[at]) | uint8_t(bytes[at + 1]) << 8);
}

// substr stops at the end of the text, so a text shorter than `start` just compares unequal.
bool startsWith(std::string_view text, std::string_view start) {
    return text.substr(0, start.size()) == start;
}

// One line of a CSV log, read into the log so far; false with the fault in `error`.
class CsvLines {
public:
    explicit CsvLines(bool keep) : keepSamples(keep) {}

    // Comments may stand before or after the column names, but the first line that is no comment
    // must be those names; after it such lines must be rows.
    bool take(std::string_view line, std::string& error) {
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        if (startsWith(line, "# ")) return comment(line.substr(2), error);
        if (!columnsSeen) {
            if (line != csvColumns)
                return error = "the column names are not " + std::string(csvColumns), false;
            columnsSeen = true;
            return true;
        }
        return row(line, error);
    }

    // Moves the log out, so it can be called once, after the last line.
    std::optional<ReadLog> finish(std::string& error) {
        if (!rated) return error = "it gives no rate", std::nullopt;
        if (log.count == 0) return error = "it holds no samples", std::nullopt;
        return std::move(log);
    }

private:
    bool comment(std::string_view text, std::string& error) {
        if (startsWith(text, "start ")) {
            log.facts.start = std::string(text.substr(6));
            if (!parseIsoTime(log.facts.start)) return error = "its start is not a time", false;
            return true;
        }
        if (startsWith(text, "mark ")) {
            // In "mark 1234 TEXT" the search from 5 finds the space at 9: the count is the four
            // characters from 5, the text starts at 10. An empty text is refused.
            const size_t space = text.find(' ', 5);
            const auto at =
                parseCount(text.substr(5, space == std::string_view::npos ? space : space - 5));
            if (!at || space == std::string_view::npos || space + 1 >= text.size())
                return error = "a mark is not 'mark SAMPLE TEXT'", false;
            // Marks are kept by pass, which counts from 1: sample 1234 becomes pass 1235.
            log.facts.marks.push_back(
                {Pass::takingSample(*at), std::string(text.substr(space + 1))});
            return true;
        }
        if (!startsWith(text, "rate ")) return true; // a comment of some other kind
        text.remove_prefix(5);
        // The first rate line sets how the run started; later ones can only be changes or a
        // measured mean.
        if (!rated) {
            rated = true;
            if (text == unpacedRate) {
                // samplesPerSecond keeps its default here; the times come from the rows, which add
                // an anchor each.
                unpaced = true;
                return true;
            }
            const auto rate = parseNumber(text);
            if (!rate || !(*rate > 0))
                return error = "its rate is not a number of samples per second", false;
            log.facts.samplesPerSecond = *rate;
            return true;
        }
        const size_t space = text.find(' ');
        const std::string_view after =
            space == std::string_view::npos ? "" : text.substr(space + 1);
        const auto rate = parseNumber(text.substr(0, space));
        if (after == "measured" && rate) return true; // an unpaced run's mean, told for reading
        // A change must stand directly before the first row taken at the new rate: after rows 0 to
        // 1233 the count is 1234, so only "from sample 1234" fits.
        const uint64_t next = log.count;
        if (!rate || !(*rate > 0) || after != "from sample " + std::to_string(next))
            return error = "a change of rate is not 'rate N from sample NEXT'", false;
        log.facts.rateChanges.push_back({next, *rate});
        return true;
    }

    bool row(std::string_view line, std::string& error) {
        // With no comma at all, first + 1 wraps to 0 and the second search fails too, so one test
        // covers both cases.
        const size_t first = line.find(','), second = line.find(',', first + 1);
        if (second == std::string_view::npos)
            return error = "a row is not 'sample,seconds,raw'", false;
        const auto sample = parseCount(line.substr(0, first));
        const auto seconds = parseNumber(line.substr(first + 1, second - first - 1));
        // A further comma ends up in this part, and parseCount refuses it.
        const auto raw = parseCount(line.substr(second + 1));
        if (!sample || !seconds || !(*seconds >= 0) || !raw || *raw > 255)
            return error = "a row is not 'sample,seconds,raw' with a raw byte up to 255", false;
        // The count of rows read is also the number the next row must carry, so a gap or a
        // repeated row is refused.
        if (*sample != log.count)
            return error = "its rows skip from sample " + std::to_string(log.count) + " to " +
                           std::to_string(*sample),
                   false;
        ++log.count;
        if (keepSamples) log.samples.push_back(uint8_t(*raw));
        // In a paced run the seconds are checked but not kept, since its times follow from the
        // rate and its changes.
        if (unpaced) log.facts.times.add({*sample, *seconds});
        return true;
    }

    ReadLog log;
    bool keepSamples;
    bool rated = false, unpaced = false, columnsSeen = false;
};

} // namespace

std::optional<uint8_t> CsvRows::next() {
    // A last line without its newline sets eof and is dropped, as readCsvLog drops it, so both
    // readings end at the same row.
    while (std::getline(text, line) && !text.eof()) {
        if (line.empty() || line[0] == '#' || startsWith(line, csvColumns)) continue;
        // The rows were read once before the run: the raw byte after the last comma.
        const auto raw = parseCount(std::string_view(line).substr(line.rfind(',') + 1));
        if (raw && *raw <= 255) return uint8_t(*raw);
        return std::nullopt;
    }
    return std::nullopt;
}

// The byte after the magic must end the line, so a longer first line does not pass. The equal size
// serves readCsvLog, whose getline has already removed the newline.
bool startsCsvLog(std::string_view start) {
    return startsWith(start, csvMagic) &&
           (start.size() == csvMagic.size() || start[csvMagic.size()] == '\n' ||
            start[csvMagic.size()] == '\r');
}

bool startsWavLog(std::string_view start) {
    // 40 bytes are the 12 of the RIFF header, 8 of the format chunk's header, its least body of 16
    // and the next chunk's name of 4.
    if (start.size() < 40 || !startsWith(start, "RIFF") || start.substr(8, 8) != "WAVEfmt ")
        return false;
    // Counted in 64 bits: a size near 2^32 must not wrap where size_t has 32 (the page's).
    const uint64_t next = 20 + uint64_t(little32(start, 16));
    return next + 4 <= start.size() && start.substr(size_t(next), 4) == "cRec";
}

std::optional<ReadLog> readCsvLog(std::istream& text, std::string& error, bool keepSamples) {
    std::string line;
    if (!std::getline(text, line) || !startsCsvLog(line))
        return error = "it is not a chartrec sample log", std::nullopt;
    CsvLines lines(keepSamples);
    // The first line is already read, so the loop's first line is number 2.
    size_t number = 1;
    // A line without its end is a row a crash cut short: what came before it is the log.
    while (std::getline(text, line) && !text.eof()) {
        ++number;
        // take leaves the bare fault in `error`; the line number is put before it here. Faults
        // from finish concern the whole log and get none.
        if (!lines.take(line, error))
            return error = "line " + std::to_string(number) + ": " + error, std::nullopt;
    }
    return lines.finish(error);
}

std::optional<ReadLog> readWavLog(std::string_view bytes, std::string& error) {
    if (bytes.size() < 12 || !startsWith(bytes, "RIFF") || bytes.substr(8, 4) != "WAVE")
        return error = "it is not a WAV file", std::nullopt;
    std::optional<RunFacts> facts;
    bool formatRight = false, formatSeen = false;
    std::optional<std::string_view> data;
    // The walk stops at the data chunk, so the format and the metadata must come before it. The
    // condition also keeps the subtraction for `body` from going below zero.
    for (size_t at = 12; at + 8 <= bytes.size() && !data;) {
        const std::string_view id = bytes.substr(at, 4);
        const uint64_t size = little32(bytes, at + 4);
        const std::string_view body =
            bytes.substr(at + 8, size_t(std::min<uint64_t>(size, bytes.size() - at - 8)));
        if (id == "fmt " && body.size() >= 16) {
            formatSeen = true;
            // Format code 1 (PCM), one channel, 8 bits a sample.
            formatRight =
                little16(body, 0) == 1 && little16(body, 2) == 1 && little16(body, 14) == 8;
        } else if (id == "cRec") {
            // The text ends at the first zero byte, or with the chunk when it has none.
            facts = parseLogMetadata(body.substr(0, body.find('\0')));
            if (!facts) return error = "its metadata chunk cannot be read", std::nullopt;
        } else if (id == "data") {
            data = body;
        }
        // A chunk that says it runs past the end ends the walk (a cut data chunk is taken).
        const uint64_t next = uint64_t(at) + 8 + size + (size & 1);
        // An odd-sized chunk is followed by a pad byte: one at 12 with size 5 leads to 12 + 8 + 5
        // + 1 = 26. Comparing before the cast below keeps a huge size from wrapping where size_t
        // has 32 bits.
        if (next > bytes.size()) break;
        at = size_t(next);
    }
    if (!formatSeen || !data) return error = "it is not a whole WAV file", std::nullopt;
    if (!formatRight) return error = "its samples are not 8-bit mono, as a log's are", std::nullopt;
    if (!facts) return error = "it is not a chartrec sample log", std::nullopt;
    if (data->empty()) return error = "it holds no samples", std::nullopt;
    return ReadLog{std::move(*facts), std::vector<uint8_t>(data->begin(), data->end()),
                   data->size()};
}
