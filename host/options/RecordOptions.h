#pragma once

#include <optional>
#include <string>
#include <string_view>

// The formats a record of segments is written in.
enum class RecordFormat { Wav, Csv, Mseed };

// A station's name in miniSEED's fixed header: network (1 or 2 characters), station (1 to 5),
// location (none or 2) and channel (3), each of upper-case letters and digits.
struct StationCode {
    std::string network = "XX", station = "CHART", location, channel = "BHZ";
    friend bool operator==(const StationCode&, const StationCode&) = default;
};

// The record kept as one file a segment of the wall clock (--record-dir, --segment,
// --record-format, --station).
struct SegmentedRecord {
    std::string folder;
    double segmentSeconds = 3600;
    RecordFormat format = RecordFormat::Wav;
    StationCode station;
};

// The four options as typed, checked: nothing with the reason in `error` on a fault, nothing
// and no error when --record-dir is not given (and nor are the others).
std::optional<SegmentedRecord> checkSegmentedRecord(const std::string& folder,
                                                    const std::string& segment,
                                                    const std::string& format,
                                                    const std::string& station, std::string& error);

// NET.STA.LOC.CHA read; nothing, with the reason, when it is not one.
std::optional<StationCode> parseStationCode(std::string_view text, std::string& error);

// The extension a format's files have, with its dot.
const char* recordExtension(RecordFormat format);
