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

// The day's paper from the files in the record's folder for `now`'s UTC day; nothing where
// there are none (the day's first start) or none can be read (each file that cannot, and a
// failed replay, told in one line on `notices`). The run's options as given, its command tail
// and environment make the module as the live run will.
std::optional<EarlierPaper> replayEarlierPaper(const MachineOptions& options, std::time_t now,
                                               const std::string& commandTail,
                                               const std::vector<std::string>& environment,
                                               std::ostream& notices);

// Marks where the earlier paper ends the gap to the live run's start, as a replay of the folder
// marks one between its files.
void markGapBefore(EarlierPaper& paper, double liveStartUtc);
