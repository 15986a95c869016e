#pragma once

#include "host/options/MachineOptions.h"
#include "host/roll/RollRecorder.h"

#include <ctime>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

// The paper a station drew earlier on the day it is started again: the day's files of its
// record replayed through the recorder, headless and unpaced, into a roll of its own, so that
// the day's page holds the hours before the restart as the module drew them, with their marks.
struct EarlierPaper {
    std::unique_ptr<RollRecorder> roll;
    double endUtc = 0;    // the end of the last file's last sample
    uint64_t samples = 0; // of all the files
    size_t files = 0;
};

// Which day's paper a replay is for, which its lines say: the day the run begins, whose page
// goes on with it, or the day before, whose page it closes.
enum class EarlierDay : uint8_t { Today, DayBefore };

// The day's paper from the files in the record's folder for `day`'s UTC day; nothing where
// there are none (the day's first start) or none can be read (each file that cannot, and a
// failed replay, told in one line on `notices`). The run's options as given, its command tail
// and environment make the module as the live run will.
std::optional<EarlierPaper> replayEarlierPaper(const MachineOptions& options, std::time_t day,
                                               const std::string& commandTail,
                                               const std::vector<std::string>& environment,
                                               std::ostream& notices, EarlierDay which);

// Whether the page of the UTC day before `now`'s was left open: the day's folder of the record
// has files, and none of the day's page files was written after the newest of them. A run that
// reached the day's midnight closed the page after the day's last file was cut, and so did a
// restart that drew it closed already; a station stopped before the midnight last updated it
// while still writing the file.
bool dayBeforeLeftOpen(const MachineOptions& options, std::time_t now);

// Marks where the earlier paper ends the gap to the live run's start, as a replay of the folder
// marks one between its files.
void markGapBefore(EarlierPaper& paper, double liveStartUtc);
