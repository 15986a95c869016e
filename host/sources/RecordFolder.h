#pragma once

#include "host/base/LogMetadata.h"
#include "host/sources/AudioFileInput.h"

#include <optional>
#include <string>
#include <vector>

// One WAV sample log of a record folder, as its metadata tells it.
struct RecordFile {
    std::string path;
    RunFacts facts;
    uint64_t samples = 0;
    double firstUtc = 0; // its first sample's time, UTC seconds since the epoch
    double endUtc = 0;   // the end of its last sample
};

// The WAV sample logs in `folder` and the folders below it, in the order of their first samples'
// times (then of their names); nothing, with the reason, when there are none or one is not a
// log of ours that tells its start.
std::optional<std::vector<RecordFile>> listRecordFolder(const std::string& folder,
                                                        std::string& error);

// The files' facts as one run's: the first's start and rate, each file's changes of rate, marks
// and UTC anchors at its place among the samples of all, a change of rate where a file starts at
// another, and where the times between two files leave a gap (the station was off), a mark
// "gap" with its length and time anchors on both sides of it, so that the roll's times jump it.
RunFacts joinedFacts(const std::vector<RecordFile>& files);

// The folder's logs replayed as one run, one sample a conversion: the input gives them in order,
// and after the last its end is as one file's (with `stopAtEnd`, the run stops).
std::optional<AudioFile> openRecordFolder(const std::string& folder, bool stopAtEnd,
                                          std::string& error);
