/*
 * Chooses the kind of sample log by the extension of the path and opens it, passing on only the
 * rate and the start from the facts given. The overload that takes a time fills in those facts and
 * calls the other, so the choice is made in one place. The default addRun() feeds samples to add()
 * one at a time.
 */
#include "host/output/SampleLog.h"

#include "host/base/FileNames.h"
#include "host/base/LogMetadata.h"
#include "host/base/Quoting.h"

#include <cerrno>

void SampleLog::addRun(uint64_t first, std::span<const double> seconds,
                       std::span<const uint8_t> raws) {
    // The count comes from `raws`, so `seconds` must be at least as long.
    for (size_t i = 0; i < raws.size(); ++i)
        add(first + i, seconds[i], raws[i]);
}

std::unique_ptr<SampleLog> openSampleLog(const std::string& path, double samplesPerSecond,
                                         std::time_t start, LogTimes times, std::string& error,
                                         LogCreation creation, bool* exists) {
    RunFacts metadata;
    metadata.samplesPerSecond = samplesPerSecond;
    metadata.start = isoLocalTime(start);
    return openSampleLog(path, metadata, times, error, creation, exists);
}

std::unique_ptr<SampleLog> openSampleLog(const std::string& path, const RunFacts& start,
                                         LogTimes times, std::string& error, LogCreation creation,
                                         bool* exists) {
    RunFacts metadata;
    metadata.samplesPerSecond = start.samplesPerSecond;
    metadata.start = start.start;
    const std::string extension = lowerExtension(path);
    std::unique_ptr<SampleLog> log;
    if (extension == ".csv") {
        log = openCsvLog(path, metadata, times, creation, error);
    } else if (extension == ".wav") {
        log = openWavLog(path, metadata, times, creation, error);
    } else {
        error = "sample log " + inQuotes(path) + " must end in .csv or .wav";
        return nullptr;
    }
    // An unknown extension returned above, so `exists` keeps the caller's value there, as it does
    // on success.
    if (!log && exists) *exists = errno == EEXIST;
    return log;
}
