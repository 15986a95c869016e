#include "host/sources/Generators.h"

#include "host/sources/Level.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <numbers>
#include <vector>

namespace {

class RawFileInput final : public AnalogInput {
public:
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

// offset + amplitude x wave, the wave from -1 to 1.
class Generator final : public AnalogInput {
public:
    explicit Generator(const InputSpec& spec) : spec(spec) {}

    uint8_t convert(double seconds) override {
        return levelByte(spec.offset + spec.amplitude * waveAt(seconds));
    }

private:
    double waveAt(double seconds) {
        // The phase from the whole cycles taken off first keeps long runs precise.
        const double cycles = seconds * spec.number;
        const double phase = cycles - std::floor(cycles);
        switch (spec.kind) {
        case InputKind::Sine: return std::sin(2.0 * std::numbers::pi * phase);
        case InputKind::Square: return phase < 0.5 ? 1.0 : -1.0;
        case InputKind::Triangle:
            return phase < 0.25 ? 4 * phase : phase < 0.75 ? 2 - 4 * phase : 4 * phase - 4;
        case InputKind::Noise: return nextNoise();
        case InputKind::Dc: return spec.number;
        default: return 0;
        }
    }
    // xorshift64*, started from the same state every run so that runs repeat.
    double nextNoise() {
        noiseState ^= noiseState >> 12;
        noiseState ^= noiseState << 25;
        noiseState ^= noiseState >> 27;
        const uint64_t value = noiseState * 0x2545F4914F6CDD1DULL;
        return double(value >> 11) / double(1ULL << 52) - 1.0;
    }

    InputSpec spec;
    uint64_t noiseState = 0x9E3779B97F4A7C15ULL;
};

} // namespace

std::unique_ptr<AnalogInput> openGenerator(const InputSpec& spec) {
    return std::make_unique<Generator>(spec);
}

std::unique_ptr<AnalogInput> openRawFile(const std::string& path, std::string& error) {
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(path.c_str(), "rb"),
                                                         std::fclose);
    std::vector<uint8_t> bytes;
    if (file) {
        uint8_t chunk[65536];
        size_t got = 0;
        while ((got = std::fread(chunk, 1, sizeof chunk, file.get())) > 0)
            bytes.insert(bytes.end(), chunk, chunk + got);
    }
    if (!file || std::ferror(file.get())) {
        error = "cannot read raw input file '" + path + "': " + std::strerror(errno);
        return nullptr;
    }
    if (bytes.empty()) {
        error = "raw input file '" + path + "' is empty";
        return nullptr;
    }
    return std::make_unique<RawFileInput>(std::move(bytes));
}
