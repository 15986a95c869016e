#include "host/sources/AudioFileInput.h"

#include "host/sources/Level.h"
#include "platform/MachineHost.h"

#include <algorithm>
#include <cmath>
#include <sndfile.h>
#include <vector>

namespace {

class AudioFileInput final : public AnalogInput {
public:
    AudioFileInput(SNDFILE* file, const SF_INFO& info, bool stopAtEnd)
        : file(file), info(info), stopAtEnd(stopAtEnd),
          block(size_t(blockFrames) * size_t(info.channels)), levels(blockFrames) {}
    ~AudioFileInput() override { sf_close(file); }
    AudioFileInput(const AudioFileInput&) = delete;
    AudioFileInput& operator=(const AudioFileInput&) = delete;

    uint8_t convert(double seconds) override {
        // The frame playing at that moment; the small bias keeps n / rate x rate on frame n.
        const double position = std::floor(seconds * double(info.samplerate) + 1e-6);
        if (!(position >= 0) || position >= double(info.frames) || ended) return afterTheEnd();
        const auto frame = sf_count_t(position);
        if (frame < blockStart || frame >= blockStart + blockLength) load(frame);
        if (frame >= blockStart + blockLength) return afterTheEnd();
        return levels[size_t(frame - blockStart)];
    }

private:
    static constexpr sf_count_t blockFrames = 16384;

    uint8_t afterTheEnd() {
        if (stopAtEnd) throw MachineHalt{0, {}};
        return zeroLevel;
    }

    void load(sf_count_t frame) {
        if (frame != blockStart + blockLength && sf_seek(file, frame, SEEK_SET) < 0) {
            ended = true; // a file that cannot seek there is read to its end
            blockLength = 0;
            return;
        }
        blockStart = frame;
        blockLength = sf_readf_short(file, block.data(), blockFrames);
        // A short or failed read is the end of what the file holds, truncated or not.
        if (blockLength < blockFrames) info.frames = blockStart + blockLength;
        for (sf_count_t i = 0; i < blockLength; ++i) {
            long sum = 0;
            for (int channel = 0; channel < info.channels; ++channel)
                sum += block[size_t(i * info.channels + channel)];
            const double level = double(sum) / info.channels / 32768.0;
            levels[size_t(i)] = uint8_t(std::clamp(std::lround(128.0 + level * 128.0), 0L, 255L));
        }
    }

    SNDFILE* file;
    SF_INFO info;
    bool stopAtEnd;
    bool ended = false;
    std::vector<short> block;
    std::vector<uint8_t> levels;
    sf_count_t blockStart = 0;
    sf_count_t blockLength = 0;
};

} // namespace

std::unique_ptr<AnalogInput> openAudioFile(const std::string& path, bool stopAtEnd,
                                           std::string& error) {
    SF_INFO info{};
    SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
    if (file == nullptr) {
        error = "cannot open audio file '" + path + "': " + sf_strerror(nullptr);
        return nullptr;
    }
    if (info.channels < 1 || info.samplerate < 1 || info.frames < 1) {
        sf_close(file);
        error = "audio file '" + path + "' holds no sound";
        return nullptr;
    }
    return std::make_unique<AudioFileInput>(file, info, stopAtEnd);
}
