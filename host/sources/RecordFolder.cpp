#include "host/sources/RecordFolder.h"

#include "host/base/Durations.h"
#include "host/base/FileNames.h"
#include "host/base/Quoting.h"
#include "platform/MachineHost.h"

#include <algorithm>
#include <filesystem>
#include <memory>
#include <sstream>
#include <tuple>

namespace {

// Shorter than this between two files is the jitter of a cut, not the station being off.
constexpr double gapSeconds = 1;

// The parts' inputs one after the other, by the sample each conversion takes.
class JoinedInput final : public AnalogInput {
public:
    struct Part {
        uint64_t first; // the joined run's number of its sample 0
        std::unique_ptr<AnalogInput> input;
    };
    JoinedInput(std::vector<Part> joined, uint64_t samples, bool stop)
        : parts(std::move(joined)), total(samples), stopAtEnd(stop) {}

    uint8_t convert(double seconds) override { return parts[current].input->convert(seconds); }
    uint8_t convertNumbered(Pass pass, double seconds) override {
        const uint64_t sample = pass.sampleIndex();
        if (stopAtEnd && sample >= total) throw MachineHalt{0, {}};
        while (current + 1 < parts.size() && sample >= parts[current + 1].first)
            ++current;
        while (current > 0 && sample < parts[current].first)
            --current;
        const Part& part = parts[current];
        return part.input->convertNumbered(Pass::takingSample(sample - part.first), seconds);
    }

private:
    std::vector<Part> parts;
    size_t current = 0;
    uint64_t total;
    bool stopAtEnd;
};

// One file as a log of the list; nothing, with the reason, when it is not one that tells its
// start.
std::optional<RecordFile> openRecordFile(const std::string& path, std::string& error) {
    if (lowerExtension(path) == ".mseed") {
        error = inQuotes(path) + " is miniSEED, which is not replayed; replay a WAV or CSV record";
        return std::nullopt;
    }
    auto opened = openAudioFile(path, false, error);
    if (!opened) return std::nullopt;
    if (!opened->recorded || opened->samples == 0) {
        error = inQuotes(path) + " is not a sample log of ours";
        return std::nullopt;
    }
    RecordFile file{path, std::move(*opened->recorded), opened->samples, 0,
                    0,    std::move(opened->input)};
    const auto first = utcAtSample(file.facts, 0);
    if (!first) {
        error = "sample log " + inQuotes(path) + " does not say when it started";
        return std::nullopt;
    }
    file.firstUtc = *first;
    file.endUtc = *utcAtSample(file.facts, file.samples);
    return file;
}

// The logs in a folder and those below it, by their names' extensions; false when the folder
// cannot be read.
bool logsInFolder(const std::string& folder, std::vector<std::string>& paths,
                  bool& passedOverMiniSeed, std::string& error) {
    namespace fs = std::filesystem;
    std::error_code failure;
    for (fs::recursive_directory_iterator entry(folder, failure), end; !failure && entry != end;
         entry.increment(failure)) {
        const std::string path = entry->path().string();
        const std::string extension = lowerExtension(path);
        if (!entry->is_regular_file()) continue;
        if (extension == ".wav" || extension == ".csv") paths.push_back(path);
        passedOverMiniSeed = passedOverMiniSeed || extension == ".mseed";
    }
    if (failure) error = "cannot read record folder " + inQuotes(folder) + ": " + failure.message();
    return !failure;
}

} // namespace

std::optional<std::vector<RecordFile>> listRecordFiles(const std::vector<std::string>& places,
                                                       UnreadableLog unreadable,
                                                       std::ostream& notices, std::string& error) {
    std::vector<RecordFile> files;
    for (const std::string& place : places) {
        std::vector<std::string> paths;
        bool passedOverMiniSeed = false;
        if (!std::filesystem::is_directory(place))
            paths.push_back(place);
        else if (!logsInFolder(place, paths, passedOverMiniSeed, error))
            return std::nullopt;
        if (paths.empty()) {
            error = "record folder " + inQuotes(place) + " holds no WAV or CSV sample log" +
                    (passedOverMiniSeed ? " (miniSEED is not replayed)" : "");
            if (unreadable == UnreadableLog::Refused) return std::nullopt;
            notices << "chartrec: " << error << '\n';
            error.clear();
        }
        for (const std::string& path : paths) {
            auto file = openRecordFile(path, error);
            if (file) {
                files.push_back(std::move(*file));
                continue;
            }
            if (unreadable == UnreadableLog::Refused) return std::nullopt;
            notices << "chartrec: " << error << "; it is left out\n";
            error.clear();
        }
    }
    if (files.empty()) {
        error = "no sample log of ours is left to replay";
        return std::nullopt;
    }
    std::sort(files.begin(), files.end(), [](const RecordFile& a, const RecordFile& b) {
        return std::tie(a.firstUtc, a.path) < std::tie(b.firstUtc, b.path);
    });
    return files;
}

std::optional<std::string> gapMark(double seconds) {
    if (seconds < gapSeconds) return std::nullopt;
    return "gap " + durationText(seconds);
}

RunFacts joinedFacts(const std::vector<RecordFile>& files) {
    if (files.size() == 1) return files.front().facts;
    RunFacts joined;
    joined.samplesPerSecond = files.front().facts.samplesPerSecond;
    joined.start = files.front().facts.start;
    // The roll's times count from the start's whole second.
    const auto start = parseIsoTime(joined.start);
    const double startUtc = start ? double(start->epochSeconds) : files.front().firstUtc;
    double rate = joined.samplesPerSecond;
    uint64_t first = 0;
    for (size_t i = 0; i < files.size(); ++i) {
        const RecordFile& file = files[i];
        if (file.facts.samplesPerSecond != rate)
            joined.rateChanges.push_back({first, file.facts.samplesPerSecond});
        rate = file.facts.samplesPerSecond;
        for (const RateChange& change : file.facts.rateChanges) {
            joined.rateChanges.push_back({first + change.fromSample, change.samplesPerSecond});
            rate = change.samplesPerSecond;
        }
        if (i > 0)
            if (auto gap = gapMark(file.firstUtc - files[i - 1].endUtc))
                joined.marks.push_back({Pass::lastBeforeSample(first), std::move(*gap)});
        for (const RunMark& mark : file.facts.marks)
            joined.marks.push_back(
                {Pass::takingSample(first + mark.pass.sampleIndex()), mark.text});
        for (const TimeAnchor& anchor : file.facts.utcTimes.list())
            joined.utcTimes.add({first + anchor.sample, anchor.seconds});
        // The roll's times: each file's own from its first sample to its end.
        joined.times.add({first, file.firstUtc - startUtc});
        if (file.samples > 1)
            joined.times.add(
                {first + file.samples - 1, *utcAtSample(file.facts, file.samples - 1) - startUtc});
        first += file.samples;
    }
    return joined;
}

AudioFile joinRecordFiles(std::vector<RecordFile> files, bool stopAtEnd) {
    RunFacts facts = joinedFacts(files);
    std::vector<JoinedInput::Part> parts;
    uint64_t first = 0;
    for (RecordFile& file : files) {
        parts.push_back({first, std::move(file.input)});
        first += file.samples;
    }
    return AudioFile{std::make_unique<JoinedInput>(std::move(parts), first, stopAtEnd),
                     std::move(facts), first};
}

std::optional<AudioFile> openRecordFiles(const std::vector<std::string>& places, bool stopAtEnd,
                                         std::string& error) {
    std::ostringstream unused; // refused files are the error, never a notice
    auto files = listRecordFiles(places, UnreadableLog::Refused, unused, error);
    if (!files) return std::nullopt;
    return joinRecordFiles(std::move(*files), stopAtEnd);
}
