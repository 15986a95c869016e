#include "host/output/SampleLog.h"

#include "host/base/FileNames.h"
#include "host/base/LogMetadata.h"
#include "host/base/Quoting.h"
#include "host/output/LogFile.h"
#include "host/output/WavLayout.h"
#include "host/output/WavMetadata.h"
#include "platform/MachineHost.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>

namespace {

[[noreturn]] void stopOnFailure(LogFile& file) {
    throw MachineHalt{1, file.takeFailure() + "; what was written before is kept"};
}

class CsvLog final : public SampleLog {
public:
    bool open(const std::string& path, const RunFacts& start, std::string& error) {
        if (!file.open(path, error)) return false;
        std::string header = "# chartrec sample log\n# start " + start.start + "\n# rate " +
                             rateText(start.samplesPerSecond) + "\nsample,seconds,raw\n";
        file.append(header.data(), header.size());
        return file.writeThrough() || (error = file.takeFailure(), false);
    }
    void add(uint64_t sample, double seconds, uint8_t raw) override {
        char row[64];
        char* end = std::to_chars(row, row + 24, sample).ptr;
        *end++ = ',';
        end = std::to_chars(end, end + 32, seconds).ptr;
        *end++ = ',';
        end = std::to_chars(end, end + 4, raw).ptr;
        *end++ = '\n';
        if (!file.append(row, size_t(end - row))) stopOnFailure(file);
    }
    void rateChanged(uint64_t fromSample, double samplesPerSecond) override {
        const std::string row = "# rate " + rateText(samplesPerSecond) + " from sample " +
                                std::to_string(fromSample) + "\n";
        if (!file.append(row.data(), row.size())) stopOnFailure(file);
    }
    bool marked(Pass pass, const std::string& text) override {
        const std::string row = "# mark " + std::to_string(pass.sampleIndex()) + " " + text + "\n";
        if (!file.append(row.data(), row.size())) stopOnFailure(file);
        return true;
    }
    void writeThrough() override {
        if (!file.writeThrough() || !file.sync()) stopOnFailure(file);
    }
    bool finish(std::string& error) override { return file.close(error); }

private:
    LogFile file;
};

// RIFF WAVE, PCM, 8 bits unsigned, one channel, laid out as WavLayout.h says. After every write
// the header's sizes say what the file holds, so that a run stopped at any moment leaves a
// valid file.
class WavLog final : public SampleLog {
public:
    bool open(const std::string& path, const RunFacts& start, std::string& error) {
        if (!file.open(path, error)) return false;
        metadata = start;
        const auto header = wavHeader(start.samplesPerSecond, 0);
        const std::string region = metadataRegion(metadata);
        file.append(header.data(), header.size());
        file.append(region.data(), region.size());
        const auto dataHeader = dataChunkHeader(0);
        file.append(dataHeader.data(), dataHeader.size());
        if (!file.writeThrough()) return error = file.takeFailure(), false;
        return true;
    }
    void add(uint64_t, double, uint8_t raw) override {
        if (!file.append(&raw, 1)) stopWhole();
        // A full buffer went to the file: say so in the header too.
        if (file.size() != sizedAt && !updateSizes()) stopWhole();
    }
    void rateChanged(uint64_t fromSample, double samplesPerSecond) override {
        metadata.rateChanges.push_back({fromSample, samplesPerSecond});
        // The region full, the first changes are kept.
        if (!rewriteMetadata()) metadata.rateChanges.pop_back();
    }
    bool marked(Pass pass, const std::string& text) override {
        metadata.marks.push_back({pass, text});
        if (rewriteMetadata()) return true;
        metadata.marks.pop_back();
        return false;
    }
    void writeThrough() override {
        if (!file.writeThrough() || !updateSizes() || !file.sync()) stopWhole();
    }
    bool finish(std::string& error) override {
        file.writeThrough();
        updateSizes(); // after a failed write too: the header must say what the file holds
        return file.close(error);
    }

private:
    // A write failed and the file was cut back to its last whole write, which may have taken the
    // pad byte an odd data chunk needs: the sizes are made right again, with the pad, or without
    // the last sample where even the pad no longer fits. Then the run stops.
    [[noreturn]] void stopWhole() {
        updateSizes();
        stopOnFailure(file);
    }

    // The whole region in one write, so that the file is valid after it; false when the
    // metadata no longer fits.
    bool rewriteMetadata() {
        const std::string region = metadataRegion(metadata);
        if (region.empty()) return false;
        if (!file.writeAt(metadataOffset, region.data(), region.size())) stopOnFailure(file);
        return true;
    }

    // The data chunk's and the RIFF chunk's sizes for what the file holds now, with the pad byte
    // that an odd data chunk needs; the next samples overwrite the pad.
    bool updateSizes() {
        const uint64_t data = file.size() - dataOffset;
        uint32_t dataBytes = uint32_t(std::min<uint64_t>(data, maxDataBytes));
        // Without room for the pad byte, the odd last sample goes instead.
        if (dataBytes % 2 == 1 && !file.writeAt(off_t(file.size()), "", 1) &&
            file.truncate(file.size() - 1))
            --dataBytes;
        const auto sizes = riffSizes(dataBytes);
        if (!file.writeAt(dataSizeOffset, &sizes.data, 4) ||
            !file.writeAt(riffSizeOffset, &sizes.riff, 4))
            return false;
        sizedAt = file.size();
        return true;
    }

    LogFile file;
    RunFacts metadata;
    uint64_t sizedAt = 0;
};

} // namespace

std::unique_ptr<SampleLog> openSampleLog(const std::string& path, double samplesPerSecond,
                                         std::time_t start, std::string& error) {
    const RunFacts metadata{samplesPerSecond, isoLocalTime(start), {}, {}};
    const std::string extension = lowerExtension(path);
    if (extension == ".csv") {
        auto log = std::make_unique<CsvLog>();
        if (log->open(path, metadata, error)) return log;
    } else if (extension == ".wav") {
        auto log = std::make_unique<WavLog>();
        if (log->open(path, metadata, error)) return log;
    } else {
        error = "sample log " + inQuotes(path) + " must end in .csv or .wav";
    }
    return nullptr;
}
