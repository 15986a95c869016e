// Bytes of any content read as our logs, as the page reads a file opened on it: a WAV log and a
// CSV log, cut short and corrupt ones above all.
#include "host/base/LogReading.h"

#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    std::string error;
    (void)startsWavLog(bytes);
    (void)readWavLog(bytes, error);
    std::istringstream text{std::string(bytes)};
    (void)readCsvLog(text, error);
    // And as varn replays a CSV file: its facts first, then its rows as the run goes.
    std::istringstream facts{std::string(bytes)};
    if (readCsvLog(facts, error, false)) {
        std::istringstream rows{std::string(bytes)};
        CsvRows reader(rows);
        while (reader.next()) {
        }
    }
    return 0;
}
