#include "host/base/LogMetadata.h"
#include "host/output/LogFile.h"
#include "host/output/OpenedLog.h"
#include "host/output/SampleLog.h"
#include "host/output/WavLayout.h"
#include "host/output/WavMetadata.h"
#include "platform/MachineHost.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <optional>
#include <vector>

namespace {

// RIFF WAVE, PCM, 8 bits unsigned, one channel, laid out as WavLayout.h says. After every write
// the header's sizes say what the file holds, so that a run stopped at any moment leaves a
// valid file.
class WavLog final : public SampleLog {
public:
    bool open(const std::string& path, const RunFacts& start, LogTimes times, LogCreation creation,
              std::string& error) {
        wallClock = times == LogTimes::WallClock;
        if (!file.open(path, creation == LogCreation::New, error)) return false;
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
        // A full buffer went to the file: say so in the header too, and give its samples the
        // times measured so far, so that a run killed before its next write-through leaves them
        // timed by the anchors up to its last poll, not by the mean rate since its start.
        if (file.size() != sizedAt && (!updateSizes() || !writeTimes())) stopWhole();
    }
    // A byte a sample, a few thousand to an append (a record the buffer always holds whole).
    void addRun(uint64_t, std::span<const double>, std::span<const uint8_t> raws) override {
        constexpr size_t mostAtOnce = 4096;
        for (size_t at = 0; at < raws.size(); at += mostAtOnce) {
            const auto part = raws.subspan(at, std::min(mostAtOnce, raws.size() - at));
            if (!file.append(part.data(), part.size())) stopWhole();
            if (file.size() != sizedAt && (!updateSizes() || !writeTimes())) stopWhole();
        }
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
    void timeAnchored(const TimeAnchor& anchor) override {
        if (wallClock) metadata.times.add(anchor); // to the file at the next write through
    }
    void utcAnchored(const TimeAnchor& anchor) override { metadata.utcTimes.add(anchor); }
    void writeThrough() override {
        if (!file.writeThrough() || !updateSizes() || !writeTimes() || !file.sync()) stopWhole();
    }
    bool finish(std::string& error) override {
        file.writeThrough();
        updateSizes(); // after a failed write too: the header must say what the file holds
        writeTimes();
        return file.close(error);
    }
    LogExtent extent() const override { return {samples, runSecondsAtSample(metadata, samples)}; }

private:
    // A write failed and the file was cut back to its last whole write, which may have taken the
    // pad byte an odd data chunk needs: the sizes are made right again, with the pad, or without
    // the last sample where even the pad no longer fits. Then the run stops.
    [[noreturn]] void stopWhole() {
        updateSizes();
        stopOnFailure(file);
    }

    // The region for the metadata as it stands, the longer list of time anchors thinned to leave
    // the rest room; empty when even then it does not fit.
    std::string fittedRegion() {
        std::string region = metadataRegion(metadata);
        while (region.empty() &&
               (metadata.times.list().size() > 2 || metadata.utcTimes.list().size() > 2)) {
            TimeAnchors& longer = metadata.times.list().size() > metadata.utcTimes.list().size()
                                      ? metadata.times
                                      : metadata.utcTimes;
            longer.thinTo(longer.list().size() / 2);
            region = metadataRegion(metadata);
        }
        return region;
    }

    // The region with the time anchors measured so far, when there are new ones; false when the
    // write failed (without room for them the region stays as it was).
    bool writeTimes() {
        const size_t anchors = metadata.times.list().size() + metadata.utcTimes.list().size();
        if (anchors == anchorsWritten &&
            (metadata.times.empty() || metadata.times.list().back() == lastTimeWritten) &&
            (metadata.utcTimes.empty() || metadata.utcTimes.list().back() == lastUtcWritten))
            return true;
        anchorsWritten = anchors;
        if (!metadata.times.empty()) lastTimeWritten = metadata.times.list().back();
        if (!metadata.utcTimes.empty()) lastUtcWritten = metadata.utcTimes.list().back();
        const std::string region = fittedRegion();
        return region.empty() || file.writeAt(metadataOffset, region.data(), region.size());
    }

    // The whole region in one write, so that the file is valid after it; false when the
    // metadata no longer fits.
    bool rewriteMetadata() {
        const std::string region = fittedRegion();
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
        samples = dataBytes;
        // Timed by the wall clock, the header's rate is the mean measured so far.
        const auto rate = wavRateFields(wavHeaderRate(metadata));
        if (wallClock && rate != rateInHeader) {
            if (!file.writeAt(rateOffset, rate.data(), rate.size())) return false;
            rateInHeader = rate;
        }
        return true;
    }

    LogFile file;
    bool wallClock = false;
    RunFacts metadata;
    uint64_t sizedAt = 0;
    uint64_t samples = 0; // as the header says
    std::array<uint8_t, 8> rateInHeader{};
    // The anchors the file holds, to rewrite the region only when they changed.
    size_t anchorsWritten = 0;
    TimeAnchor lastTimeWritten{}, lastUtcWritten{};
};

} // namespace

std::unique_ptr<SampleLog> openWavLog(const std::string& path, const RunFacts& start,
                                      LogTimes times, LogCreation creation, std::string& error) {
    return openedOrNull<WavLog>(path, start, times, creation, error);
}
