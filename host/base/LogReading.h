#pragma once

#include "host/base/RunFacts.h"

#include <cstdint>
#include <istream>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// A sample log of ours read back whole: its samples, one a conversion, and its run's facts, so
// that a replay makes the same chart. The desktop reads CSV logs through it (WAV logs through
// libsndfile, the metadata chunk by parseLogMetadata as here); the page reads both.
struct ReadLog {
    RunFacts facts;
    std::vector<uint8_t> samples; // unless only the facts were asked for
    uint64_t count = 0;           // of its samples
};

// The first bytes of a file, and whether they are one of our logs: a CSV log's first line, or a
// RIFF WAVE whose first chunk after the format is our metadata chunk, as our logs lay them out.
bool startsCsvLog(std::string_view start);
bool startsWavLog(std::string_view start);

// A CSV log as SampleLog writes it: the start, the rate (or an unpaced run's wall-clock times in
// its rows, kept as time anchors), the changes of rate, the marks and every row. A log cut short
// by a crash is read up to its last whole row. Nothing, with the fault and its line in `error`,
// when the text is not such a log. Without `keepSamples` only the facts and the count are kept,
// for a replay that reads the rows as it goes (CsvRows).
std::optional<ReadLog> readCsvLog(std::istream& text, std::string& error, bool keepSamples = true);

// The raw bytes of a CSV log's rows, one at a time, in constant memory; the text was read once by
// readCsvLog. Nothing past the last whole row.
class CsvRows {
public:
    explicit CsvRows(std::istream& rows) : text(rows) {}
    std::optional<uint8_t> next();

private:
    std::istream& text;
    std::string line;
};
// A WAV log whole in memory: 8-bit unsigned mono samples and the metadata chunk; a data chunk
// that says more than the file holds is read to the file's end.
std::optional<ReadLog> readWavLog(std::string_view bytes, std::string& error);
