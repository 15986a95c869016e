/*
 * Replays a folder of WAV sample logs as one run. listRecordFolder() gathers the logs and sorts
 * them by start time, joinedFacts() moves their facts onto one count of samples, and
 * openRecordFolder() opens the files again in that order behind a JoinedInput. Facts and inputs
 * agree because both number a file's first sample by the sum of the samples in the files before
 * it, over the same list.
 */
#include "host/sources/RecordFolder.h"

#include "host/base/Durations.h"
#include "host/base/FileNames.h"
#include "host/base/Quoting.h"

#include <algorithm>
#include <filesystem>
#include <memory>
#include <sndfile.h>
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
    explicit JoinedInput(std::vector<Part> joined) : parts(std::move(joined)) {}

    uint8_t convert(double seconds) override { return parts[current].input->convert(seconds); }
    // Finds the part holding the sample, walking from the one last used, forwards or back. With
    // parts of 1000 and 500 samples, sample 1200 is sample 200 of the second. Past 1500 the last
    // part is asked beyond its own end, and so decides what the end does.
    uint8_t convertNumbered(Pass pass, double seconds) override {
        const uint64_t sample = pass.sampleIndex();
        while (current + 1 < parts.size() && sample >= parts[current + 1].first)
            ++current;
        while (current > 0 && sample < parts[current].first)
            --current;
        const Part& part = parts[current];
        return part.input->convertNumbered(Pass::takingSample(sample - part.first), seconds);
    }

private:
    // Never empty and in rising order of `first`, starting at 0; the walk relies on both.
    std::vector<Part> parts;
    size_t current = 0;
};

// Opens the file just for the count in its header; nothing when libsndfile cannot open it.
std::optional<uint64_t> frameCount(const std::string& path) {
    SF_INFO info{};
    SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
    if (file == nullptr) return std::nullopt;
    sf_close(file);
    return uint64_t(info.frames);
}

} // namespace

std::optional<std::vector<RecordFile>> listRecordFolder(const std::string& folder,
                                                        std::string& error) {
    namespace fs = std::filesystem;
    std::vector<RecordFile> files;
    // Failures to open the folder or to step through it both land here; they end the loop and are
    // reported after it.
    std::error_code failure;
    for (fs::recursive_directory_iterator entry(folder, failure), end; !failure && entry != end;
         entry.increment(failure)) {
        const std::string path = entry->path().string();
        if (!entry->is_regular_file() || lowerExtension(path) != ".wav") continue;
        // Opened for its facts alone: this input is dropped, and openRecordFolder() opens the file
        // anew.
        auto opened = openAudioFile(path, false, error);
        if (!opened) return std::nullopt;
        const auto samples = frameCount(path);
        if (!opened->recorded || !samples) {
            error =
                inQuotes(path) + " in record folder " + inQuotes(folder) + " is not a sample log";
            return std::nullopt;
        }
        RecordFile file{path, std::move(*opened->recorded), *samples};
        const auto first = utcAtSample(file.facts, 0);
        if (!first) {
            error = "sample log " + inQuotes(path) + " does not say when it started";
            return std::nullopt;
        }
        file.firstUtc = *first;
        // The number `samples` is one past the last sample, which makes this the moment the last
        // one ends.
        file.endUtc = *utcAtSample(file.facts, file.samples);
        files.push_back(std::move(file));
    }
    if (failure) {
        error = "cannot read record folder " + inQuotes(folder) + ": " + failure.message();
        return std::nullopt;
    }
    if (files.empty()) {
        error = "record folder " + inQuotes(folder) + " holds no .wav sample log";
        return std::nullopt;
    }
    // A folder is walked in no set order; the path settles equal times, so that the same files
    // join the same way.
    std::sort(files.begin(), files.end(), [](const RecordFile& a, const RecordFile& b) {
        return std::tie(a.firstUtc, a.path) < std::tie(b.firstUtc, b.path);
    });
    return files;
}

RunFacts joinedFacts(const std::vector<RecordFile>& files) {
    // A lone file keeps its facts whole. The list must not be empty, as its front is read.
    if (files.size() == 1) return files.front().facts;
    RunFacts joined;
    joined.samplesPerSecond = files.front().facts.samplesPerSecond;
    joined.start = files.front().facts.start;
    // The roll's times count from the start's whole second.
    const auto start = parseIsoTime(joined.start);
    // With a start at second 1000 and a first sample at 1000.4, the roll begins at 0.4 s. A start
    // that cannot be parsed makes the first sample's time the zero.
    const double startUtc = start ? double(start->epochSeconds) : files.front().firstUtc;
    double rate = joined.samplesPerSecond;
    uint64_t first = 0;
    for (size_t i = 0; i < files.size(); ++i) {
        const RecordFile& file = files[i];
        // `rate` is the one in force at the end of the file before. If that file went from 100 to
        // 50, a next file at 50 adds no change, and one at 100 adds a change at its first sample.
        if (file.facts.samplesPerSecond != rate)
            joined.rateChanges.push_back({first, file.facts.samplesPerSecond});
        rate = file.facts.samplesPerSecond;
        for (const RateChange& change : file.facts.rateChanges) {
            joined.rateChanges.push_back({first + change.fromSample, change.samplesPerSecond});
            rate = change.samplesPerSecond;
        }
        // A file starting 0.4 s after the last one's end adds no mark, nor does one that overlaps
        // it; 60 s later does.
        if (i > 0 && file.firstUtc - files[i - 1].endUtc >= gapSeconds)
            joined.marks.push_back({Pass::lastBeforeSample(first),
                                    "gap " + durationText(file.firstUtc - files[i - 1].endUtc)});
        for (const RunMark& mark : file.facts.marks)
            joined.marks.push_back(
                {Pass::takingSample(first + mark.pass.sampleIndex()), mark.text});
        for (const TimeAnchor& anchor : file.facts.utcTimes.list())
            joined.utcTimes.add({first + anchor.sample, anchor.seconds});
        // The roll's times: each file's own from its first sample to its end.
        joined.times.add({first, file.firstUtc - startUtc});
        // A file of 500 samples is anchored at 0 and 499 and the next at 500, so the jump in time
        // falls between two neighbouring samples. A single sample has its one anchor already.
        if (file.samples > 1)
            joined.times.add(
                {first + file.samples - 1, *utcAtSample(file.facts, file.samples - 1) - startUtc});
        first += file.samples;
    }
    return joined;
}

std::optional<AudioFile> openRecordFolder(const std::string& folder, bool stopAtEnd,
                                          std::string& error) {
    const auto files = listRecordFolder(folder, error);
    if (!files) return std::nullopt;
    std::vector<JoinedInput::Part> parts;
    uint64_t first = 0;
    for (size_t i = 0; i < files->size(); ++i) {
        // Only the last file may stop the run; the end of an earlier one leads on to the next. All
        // are opened now, so a file that fails does so before the run starts.
        auto opened = openAudioFile((*files)[i].path, stopAtEnd && i + 1 == files->size(), error);
        if (!opened) return std::nullopt;
        parts.push_back({first, std::move(opened->input)});
        first += (*files)[i].samples;
    }
    return AudioFile{std::make_unique<JoinedInput>(std::move(parts)), joinedFacts(*files)};
}
