#pragma once

#include "host/base/LogMetadata.h"
#include "host/sources/AudioFileInput.h"

#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

// One sample log of a replay of several, as its metadata tells it, opened to be played.
struct RecordFile {
    std::string path;
    RunFacts facts;
    uint64_t samples = 0;
    double firstUtc = 0; // its first sample's time, UTC seconds since the epoch
    double endUtc = 0;   // the end of its last sample
    std::unique_ptr<AnalogInput> input;
};

// What a file that is not a sample log of ours telling its start does to the list: refuses
// it (a replay the user named), or is told in one line and left out (the day's record read
// again after a restart, which a bad file must not stop).
enum class UnreadableLog : uint8_t { Refused, LeftOut };

// The sample logs `places` name, each a file or a folder (its WAV and CSV logs and those of the
// folders below it), in the order of their first samples' times (then of their names). Nothing,
// with the reason, when none is left or, where they are refused, one is not a log of ours that
// tells its start; a file left out is told on `notices`. miniSEED is not read back: a folder's
// is passed over, a file named is not a log.
std::optional<std::vector<RecordFile>> listRecordFiles(const std::vector<std::string>& places,
                                                       UnreadableLog unreadable,
                                                       std::ostream& notices, std::string& error);

// The files' facts as one run's: the first's start and rate, each file's changes of rate, marks
// and UTC anchors at its place among the samples of all, a change of rate where a file starts at
// another, and where the times between two files leave a gap (the station was off), a mark
// "gap" with its length and time anchors on both sides of it, so that the roll's times jump it.
RunFacts joinedFacts(const std::vector<RecordFile>& files);

// "gap 2.5 s": the mark a gap of `seconds` between two files leaves, or nothing where it is
// shorter than a gap (the jitter of a cut).
std::optional<std::string> gapMark(double seconds);

// The listed logs replayed as one run, one sample a conversion: the input gives them in order,
// and after the last its end is as one file's (with `stopAtEnd`, the run stops).
AudioFile joinRecordFiles(std::vector<RecordFile> files, bool stopAtEnd);

// The same from the places, as a replay of several files or of a record folder opens them.
std::optional<AudioFile> openRecordFiles(const std::vector<std::string>& places, bool stopAtEnd,
                                         std::string& error);
