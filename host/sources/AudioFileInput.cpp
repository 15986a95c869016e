#include "host/sources/AudioFileInput.h"

#include "host/base/FileNames.h"
#include "host/base/LogReading.h"
#include "host/base/Quoting.h"
#include "host/sources/Level.h"
#include "host/sources/LoggedSamples.h"
#include "platform/MachineHost.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <fstream>
#include <sndfile.h>
#include <sys/stat.h>
#include <vector>

namespace {

class AudioFileInput final : public AnalogInput {
public:
    AudioFileInput(SNDFILE* file, const SF_INFO& info, bool stopAtEnd, bool oneAConversion)
        : file(file), info(info), stopAtEnd(stopAtEnd), oneAConversion(oneAConversion),
          block(size_t(blockFrames) * size_t(info.channels)), levels(blockFrames) {}
    ~AudioFileInput() override { sf_close(file); }
    AudioFileInput(const AudioFileInput&) = delete;
    AudioFileInput& operator=(const AudioFileInput&) = delete;

    uint8_t convert(double seconds) override {
        // The frame playing at that moment; the small bias keeps n / rate x rate on frame n.
        return frameLevel(std::floor(seconds * double(info.samplerate) + 1e-6));
    }
    uint8_t convertNumbered(Pass pass, double seconds) override {
        if (oneAConversion) return frameLevel(double(pass.sampleIndex()));
        return convert(seconds);
    }
    bool hearsTime() const override { return !oneAConversion; }

private:
    static constexpr sf_count_t blockFrames = 16384;

    uint8_t frameLevel(double position) {
        if (!(position >= 0) || position >= double(info.frames) || ended) return afterTheEnd();
        const auto frame = sf_count_t(position);
        if (frame < blockStart || frame >= blockStart + blockLength) load(frame);
        if (frame >= blockStart + blockLength) return afterTheEnd();
        return levels[size_t(frame - blockStart)];
    }

    uint8_t afterTheEnd() {
        if (stopAtEnd) throw MachineHalt{0, {}};
        return zeroLevel;
    }

    void load(sf_count_t frame) {
        if (frame != blockStart + blockLength && sf_seek(file, frame, SEEK_SET) < 0) {
            ended = true; // a file that cannot seek there (a pipe) is read on to its end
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
            // 16-bit samples run from -32768: scaled by 128, -1 of full scale reaches 0.
            const double level = double(sum) / info.channels / 32768.0;
            levels[size_t(i)] = uint8_t(std::clamp(std::lround(128.0 + level * 128.0), 0L, 255L));
        }
    }

    SNDFILE* file;
    SF_INFO info;
    bool stopAtEnd;
    bool oneAConversion;
    bool ended = false;
    std::vector<short> block;
    std::vector<uint8_t> levels;
    sf_count_t blockStart = 0;
    sf_count_t blockLength = 0;
};

// The metadata chunk of one of our sample logs, when the file has one.
std::optional<RunFacts> recordedMetadata(SNDFILE* file) {
    SF_CHUNK_INFO wanted{};
    std::snprintf(wanted.id, sizeof wanted.id, "cRec");
    wanted.id_size = 4;
    SF_CHUNK_ITERATOR* chunk = sf_get_chunk_iterator(file, &wanted);
    if (chunk == nullptr) return std::nullopt;
    SF_CHUNK_INFO found{};
    if (sf_get_chunk_size(chunk, &found) != SF_ERR_NO_ERROR || found.datalen == 0 ||
        found.datalen > 1 << 20)
        return std::nullopt;
    std::string text(found.datalen, '\0');
    found.data = text.data();
    if (sf_get_chunk_data(chunk, &found) != SF_ERR_NO_ERROR) return std::nullopt;
    text.resize(std::min<size_t>(found.datalen, text.find('\0')));
    return parseLogMetadata(text);
}

// Whether the file is a CSV log of ours: by its name, or a file's first line (a pipe is not
// read before libsndfile reads it).
bool namesCsvLog(const std::string& path, bool seekable) {
    if (lowerExtension(path) == ".csv") return true;
    if (!seekable) return false;
    std::ifstream file(path, std::ios::binary);
    std::string start(64, '\0');
    file.read(start.data(), std::streamsize(start.size()));
    start.resize(size_t(file.gcount()));
    return startsCsvLog(start);
}

// A CSV log's rows played back one a conversion, read as the run goes: a log of any length in
// constant memory. Its facts were read in a pass before.
class CsvLogInput final : public AnalogInput {
public:
    CsvLogInput(std::unique_ptr<std::ifstream> file, double samplesPerSecond, bool stopAtEnd)
        : file(std::move(file)), rows(*this->file), samplesPerSecond(samplesPerSecond),
          stopAtEnd(stopAtEnd) {}

    uint8_t convert(double seconds) override {
        return sampleAt(std::floor(seconds * samplesPerSecond + 1e-6));
    }
    uint8_t convertNumbered(Pass pass, double) override {
        return sampleAt(double(pass.sampleIndex()));
    }

private:
    // The rows are read forwards only: a conversion asks for the sample after the last, or the
    // last again.
    uint8_t sampleAt(double index) {
        while (!ended && index >= double(read)) {
            const auto raw = rows.next();
            ended = !raw;
            if (raw) current = *raw, ++read;
        }
        if (!ended || index < double(read)) return current;
        if (stopAtEnd) throw MachineHalt{0, {}};
        return zeroLevel;
    }

    std::unique_ptr<std::ifstream> file;
    CsvRows rows;
    double samplesPerSecond;
    bool stopAtEnd;
    bool ended = false;
    uint64_t read = 0; // rows read
    uint8_t current = zeroLevel;
};

std::optional<AudioFile> openCsvLog(const std::string& path, bool seekable, bool stopAtEnd,
                                    std::string& error) {
    auto file = std::make_unique<std::ifstream>(path, std::ios::binary);
    if (!*file) {
        error = "cannot open sample log " + inQuotes(path) + ": " + std::strerror(errno);
        return std::nullopt;
    }
    // A file is read twice, its facts first; a pipe once, whole.
    auto log = readCsvLog(*file, error, !seekable);
    if (!log) {
        error = "cannot replay " + inQuotes(path) + ": " + error;
        return std::nullopt;
    }
    const double rate = log->facts.samplesPerSecond;
    if (!seekable)
        return AudioFile{std::make_unique<LoggedSamples>(std::move(log->samples), rate, stopAtEnd),
                         std::move(log->facts)};
    file->clear();
    file->seekg(0);
    return AudioFile{std::make_unique<CsvLogInput>(std::move(file), rate, stopAtEnd),
                     std::move(log->facts)};
}

} // namespace

std::optional<AudioFile> openAudioFile(const std::string& path, bool stopAtEnd,
                                       std::string& error) {
    struct stat where {};
    const bool seekable = ::stat(path.c_str(), &where) == 0 && S_ISREG(where.st_mode);
    if (namesCsvLog(path, seekable)) return openCsvLog(path, seekable, stopAtEnd, error);
    SF_INFO info{};
    SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
    if (file == nullptr) {
        error = "cannot open audio file " + inQuotes(path) + ": " + sf_strerror(nullptr);
        return std::nullopt;
    }
    if (info.channels < 1 || info.samplerate < 1 || info.frames < 1) {
        sf_close(file);
        error = "audio file " + inQuotes(path) + " holds no sound";
        return std::nullopt;
    }
    // One sample a conversion only for what a log of ours holds: 8-bit mono samples. Its
    // metadata is read back from a file that can seek; a pipe would lose samples to it.
    auto recorded = seekable ? recordedMetadata(file) : std::nullopt;
    const bool ours =
        recorded && info.channels == 1 && (info.format & SF_FORMAT_SUBMASK) == SF_FORMAT_PCM_U8;
    if (!ours) recorded.reset();
    return AudioFile{std::make_unique<AudioFileInput>(file, info, stopAtEnd, ours), recorded};
}
