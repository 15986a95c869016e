#pragma once

#include "host/base/LogMetadata.h"
#include "support/LogFiles.h"
#include "support/Processes.h"
#include "support/Programs.h"

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <ctime>
#include <filesystem>
#include <gtest/gtest.h>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

// One file of a record folder, read back: its name's time, its samples' raw bytes and what its
// metadata says (the CSV's comment rows or the WAV's cRec chunk).
struct RecordedSegment {
    std::filesystem::path path;
    int64_t namedUtc = 0; // the time in its name, YYYYMMDDTHHMMSSZ
    std::vector<uint8_t> raw;
    RunFacts facts;
};

inline int64_t namedTime(const std::string& name) {
    std::tm fields{};
    std::istringstream in(name.substr(0, 15));
    in >> std::get_time(&fields, "%Y%m%dT%H%M%S");
    return in ? int64_t(timegm(&fields)) : -1;
}

// The raw bytes of a CSV log's rows, and its metadata in the words of LogMetadata.h.
inline RecordedSegment readCsvSegment(const std::filesystem::path& path) {
    RecordedSegment segment{path, namedTime(path.filename().string()), {}, {}};
    std::istringstream lines(readWholeFile(path));
    std::string line, metadata = "chartrec sample log 1\n";
    std::vector<TimeAnchor> rowTimes;
    bool unpaced = false;
    while (std::getline(lines, line)) {
        // An unpaced run's rows say "rate max" and, at the end, the rate measured.
        if (line.rfind("# rate max", 0) == 0) {
            metadata += "rate 200\n";
            unpaced = true;
        } else if (line.rfind("# ", 0) == 0 && line.rfind("# chartrec", 0) != 0 &&
                   line.find(" measured") == std::string::npos) {
            // "rate 20 from sample 100" in the CSV's words, "rate 20 from 100" in the metadata's.
            std::string row = line.substr(2);
            if (const size_t at = row.find(" from sample "); at != std::string::npos)
                row.replace(at, 13, " from ");
            metadata += row + "\n";
        } else if (!line.empty() && std::isdigit(static_cast<unsigned char>(line[0]))) {
            segment.raw.push_back(uint8_t(std::stoi(line.substr(line.rfind(',') + 1))));
            const size_t comma = line.find(',');
            rowTimes.push_back(
                {std::stoull(line.substr(0, comma)), std::stod(line.substr(comma + 1))});
        }
    }
    // The CSV writes a UTC anchor's time as ISO 8601: back to seconds since the epoch.
    std::istringstream rows(metadata);
    std::string text;
    while (std::getline(rows, line)) {
        if (line.rfind("utc ", 0) == 0) {
            const size_t at = line.rfind(' ');
            const std::string moment = line.substr(at + 1);
            const int64_t whole =
                namedTime(moment.substr(0, 4) + moment.substr(5, 2) + moment.substr(8, 2) + "T" +
                          moment.substr(11, 2) + moment.substr(14, 2) + moment.substr(17, 2));
            line = line.substr(0, at) + " " + std::to_string(whole) + moment.substr(19, 7);
        }
        text += line + "\n";
    }
    if (const auto facts = parseLogMetadata(text)) segment.facts = *facts;
    // An unpaced run's rows carry the times the WAV keeps as time anchors.
    if (unpaced)
        for (const TimeAnchor& row : rowTimes)
            segment.facts.times.add(row);
    return segment;
}

inline RecordedSegment readWavSegment(const std::filesystem::path& path) {
    RecordedSegment segment{path, namedTime(path.filename().string()), {}, {}};
    const std::string wav = readWholeFile(path);
    const WavCheck check = checkWav(wav);
    segment.raw.assign(wav.begin() + std::ptrdiff_t(check.dataOffset),
                       wav.begin() + std::ptrdiff_t(check.dataOffset + check.dataBytes));
    const size_t at = wav.find("chartrec sample log 1");
    if (at != std::string::npos)
        if (const auto facts = parseLogMetadata(wav.substr(at, wav.find('\0', at) - at)))
            segment.facts = *facts;
    return segment;
}

// Every file of a record folder, in the order of their names.
inline std::vector<std::filesystem::path> recordFiles(const std::filesystem::path& folder) {
    std::vector<std::filesystem::path> files;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder))
        if (entry.is_regular_file()) files.push_back(entry.path());
    std::sort(files.begin(), files.end());
    return files;
}

// Whether the first file of a record folder already holds `marks` marks: a station is killed
// only once it has given them to its file, however slowly it started on a loaded machine.
inline bool firstFileHoldsMarks(const std::filesystem::path& folder, size_t marks) {
    std::error_code missing;
    if (!std::filesystem::is_directory(folder, missing)) return false;
    const auto files = recordFiles(folder);
    if (files.empty()) return false;
    const RecordedSegment first = files.front().extension() == ".csv"
                                      ? readCsvSegment(files.front())
                                      : readWavSegment(files.front());
    return first.facts.marks.size() >= marks;
}

// Runs `command` (a station recording into `folder`) in the background and kills it with SIGKILL
// once its first file holds `marks` marks, after at least 1.5 s.
inline void killedOnceMarked(const std::string& command, const std::filesystem::path& folder,
                             size_t marks = 1) {
    BackgroundProcess run(command + " >/dev/null 2>&1");
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    EXPECT_TRUE(waitFor([&] { return firstFileHoldsMarks(folder, marks); }, 30));
    run.signal(SIGKILL);
    run.wait();
}
