/*
 * Turns a short description such as "sine:2,0.5" into an object that yields one 8-bit sample per
 * call. openSignalSource splits off the word before the first colon and passes the rest to a
 * generator, a raw byte file, an audio file or a capture device. A failure comes back as an empty
 * optional with its reason in `error`. The raw input and the noise wave move on with each call, so
 * their output depends on how many samples were taken, not on the time asked for.
 */
#include "host/SignalSources.h"

#include "host/AudioCapture.h"
#include "host/AudioFileInput.h"
#include "host/Parsing.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <numbers>
#include <vector>

const char* const signalSourceHelp =
    "the card's input: auto (live capture if a device opens, else a test signal), "
    "capture[:DEVICE], file:PATH (WAV, FLAC, Ogg, AIFF, ...), raw:PATH (bytes, looped), "
    "sine:HZ, square:HZ, triangle:HZ, noise, dc:LEVEL; a generator takes ,AMPLITUDE,OFFSET "
    "after its number, in full-scale units (sine:2,0.5,-0.25; noise:0.3) [auto]";

// Full scale is not symmetric in bytes: 1 gives 255 and -1 gives 1, so byte 0 comes only from
// levels a little below -1.
uint8_t levelByte(double level) {
    const double value = std::nearbyint(128.0 + 127.0 * level);
    // Clamped before the cast, because converting a double outside the range of a byte is
    // undefined.
    return uint8_t(value < 0 ? 0 : value > 255 ? 255 : value);
}

namespace {

class RawFileInput final : public AnalogInput {
public:
    // The bytes must not be empty: convert reads before it wraps, and openRawFile turns empty
    // files away.
    explicit RawFileInput(std::vector<uint8_t> bytes) : bytes(std::move(bytes)) {}
    uint8_t convert(double) override {
        const uint8_t value = bytes[next];
        if (++next == bytes.size()) next = 0;
        return value;
    }

private:
    std::vector<uint8_t> bytes;
    size_t next = 0;
};

enum class Wave { Sine, Square, Triangle, Noise, Dc };

// A test signal: offset + amplitude x wave, the wave from -1 to 1.
class Generator final : public AnalogInput {
public:
    Generator(Wave wave, double number, double amplitude, double offset)
        : wave(wave), number(number), amplitude(amplitude), offset(offset) {}

    uint8_t convert(double seconds) override {
        // With sine:2,0.5,-0.25 the level swings from -0.75 to 0.25, which is bytes 33 to 160.
        return levelByte(offset + amplitude * waveAt(seconds));
    }

private:
    // `number` is a frequency in Hz for the periodic waves, the level itself for Dc, and unused
    // for Noise.
    double waveAt(double seconds) {
        // The phase from the whole cycles taken off first keeps long runs precise.
        const double cycles = seconds * number;
        const double phase = cycles - std::floor(cycles);
        switch (wave) {
        case Wave::Sine: return std::sin(2.0 * std::numbers::pi * phase);
        case Wave::Square: return phase < 0.5 ? 1.0 : -1.0;
        case Wave::Triangle:
            // Starts at 0 and rises like the sine: phase 0.25 gives 1, 0.5 gives 0, 0.75 gives -1,
            // and the last quarter climbs back to 0.
            return phase < 0.25 ? 4 * phase : phase < 0.75 ? 2 - 4 * phase : 4 * phase - 4;
        case Wave::Noise: return nextNoise();
        case Wave::Dc: return number;
        }
        return 0;
    }
    // xorshift64*, started from the same state every run so that runs repeat.
    double nextNoise() {
        // The state must start nonzero, since shifts and xors would keep a zero state at zero.
        noiseState ^= noiseState >> 12;
        noiseState ^= noiseState << 25;
        noiseState ^= noiseState >> 27;
        const uint64_t value = noiseState * 0x2545F4914F6CDD1DULL;
        // The top 53 bits fit a double exactly; divided by 2^52 they run from 0 to just under 2,
        // so the result is at least -1 and below 1.
        return double(value >> 11) / double(1ULL << 52) - 1.0;
    }

    Wave wave;
    double number, amplitude, offset;
    uint64_t noiseState = 0x9E3779B97F4A7C15ULL;
};

std::optional<OpenedSource> openRawFile(const std::string& path, std::string& error) {
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(path.c_str(), "rb"),
                                                         std::fclose);
    std::vector<uint8_t> bytes;
    if (file) {
        uint8_t chunk[65536];
        size_t got = 0;
        // fread returns 0 both at the end of the file and on a failure, so ferror has to tell them
        // apart afterwards. On Linux a directory can be opened this way and fails only here.
        while ((got = std::fread(chunk, 1, sizeof chunk, file.get())) > 0)
            bytes.insert(bytes.end(), chunk, chunk + got);
    }
    if (!file || std::ferror(file.get())) {
        error = "cannot read raw input file '" + path + "': " + std::strerror(errno);
        return std::nullopt;
    }
    if (bytes.empty()) {
        error = "raw input file '" + path + "' is empty";
        return std::nullopt;
    }
    return OpenedSource{std::make_unique<RawFileInput>(std::move(bytes)), false};
}

// Gives one field more than there are commas, so empty text still yields one empty field. The
// fields point into `text` and live no longer than it does.
std::vector<std::string_view> splitFields(std::string_view text) {
    std::vector<std::string_view> fields;
    size_t start = 0;
    for (size_t comma; (comma = text.find(',', start)) != std::string_view::npos; start = comma + 1)
        fields.push_back(text.substr(start, comma - start));
    fields.push_back(text.substr(start));
    return fields;
}

std::optional<OpenedSource> openGenerator(Wave wave, std::string_view kind,
                                          std::string_view arguments, std::string& error) {
    const bool takesNumber = wave != Wave::Noise;
    std::vector<std::string_view> fields = splitFields(arguments);
    // Drops that single empty field, so that a bare "noise" counts as having no arguments.
    if (!takesNumber && arguments.empty()) fields.clear();
    std::vector<double> values;
    for (std::string_view field : fields) {
        const auto value = parseNumber(field);
        if (!value) {
            error = "'" + std::string(field) + "' in " + std::string(kind) + " is not a number";
            return std::nullopt;
        }
        values.push_back(*value);
    }
    const size_t most = takesNumber ? 3 : 2;
    if ((takesNumber && values.empty()) || values.size() > most) {
        error = std::string(kind) + (takesNumber ? " takes NUMBER[,AMPLITUDE[,OFFSET]]"
                                                 : " takes [AMPLITUDE[,OFFSET]]");
        return std::nullopt;
    }
    // A placeholder in the number's position puts the amplitude at index 1 and the offset at index
    // 2 for noise too: noise:0.3 becomes 0, 0.3, 0.
    if (!takesNumber) values.insert(values.begin(), 0.0);
    values.resize(3, 0.0);
    // A missing amplitude is 1, not the 0 from the padding. The test counts `fields`, because
    // `values` already has three entries by now: sine:2 becomes 2, 1, 0.
    if (fields.size() < (takesNumber ? 2u : 1u)) values[1] = 1.0;
    const bool periodic = wave == Wave::Sine || wave == Wave::Square || wave == Wave::Triangle;
    // Written as a negated range so that a NaN is refused as well.
    if (periodic && !(values[0] > 0 && values[0] <= 1e6)) {
        error = std::string(kind) + " frequency must be above 0 and at most 1e6 Hz";
        return std::nullopt;
    }
    return OpenedSource{std::make_unique<Generator>(wave, values[0], values[1], values[2]), false};
}

} // namespace

std::optional<OpenedSource> openSignalSource(std::string_view description,
                                             const SourceContext& context, std::string& error) {
    // Only the first colon splits, so a path or device name may contain more of them.
    const size_t colon = description.find(':');
    const std::string_view kind = description.substr(0, colon);
    const std::string_view argument =
        colon == std::string_view::npos ? "" : description.substr(colon + 1);
    const bool hasArgument = colon != std::string_view::npos;
    static constexpr std::pair<std::string_view, Wave> waves[] = {{"sine", Wave::Sine},
                                                                  {"square", Wave::Square},
                                                                  {"triangle", Wave::Triangle},
                                                                  {"noise", Wave::Noise},
                                                                  {"dc", Wave::Dc}};
    for (const auto& [name, wave] : waves)
        if (kind == name) return openGenerator(wave, kind, argument, error);
    // An empty argument matches no branch from here on, so "raw:", "file:" and "capture:" all end
    // at the unknown input error.
    if (kind == "raw" && !argument.empty()) return openRawFile(std::string(argument), error);
    if (kind == "file" && !argument.empty()) {
        auto input = openAudioFile(std::string(argument), context.stopAtFileEnd, error);
        if (!input) return std::nullopt;
        return OpenedSource{std::move(input), false};
    }
    if (kind == "capture" && (!hasArgument || !argument.empty())) {
        // A successful result with a null input: when only checking, the caller must not read from
        // it. Files and generators are still opened in that case.
        if (!context.openDevices) return OpenedSource{nullptr, true};
        auto input = openAudioCapture(std::string(argument), context.notices, error);
        if (!input) return std::nullopt;
        return OpenedSource{std::move(input), true};
    }
    if (description == "auto") {
        if (!context.openDevices) return OpenedSource{nullptr, true};
        // Kept apart from `error`, since a missing device is not a failure for auto; the text goes
        // only into the notice.
        std::string captureError;
        if (auto input = openAudioCapture("", context.notices, captureError)) {
            if (context.notices) *context.notices << "chartrec: input: live capture\n";
            return OpenedSource{std::move(input), true};
        }
        if (context.notices)
            *context.notices << "chartrec: input: no capture device (" << captureError
                             << "); charting the test signal sine:1\n";
        return openGenerator(Wave::Sine, "sine", "1", error);
    }
    error = "unknown input '" + std::string(description) + "' (see --help for the inputs)";
    return std::nullopt;
}
