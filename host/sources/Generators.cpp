#include "host/sources/Generators.h"

#include "host/base/ExitCodes.h"
#include "host/base/Quoting.h"
#include "host/base/Signals.h"
#include "host/sources/Level.h"
#include "platform/MachineHost.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <numbers>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace {

// xorshift64*: the state's next step, and the draw it gives, 53 bits.
constexpr uint64_t noiseMultiplier = 0x2545F4914F6CDD1DULL;
inline void stepNoise(uint64_t& state) {
    state ^= state >> 12;
    state ^= state << 25;
    state ^= state >> 27;
}
inline uint64_t nextNoiseBits(uint64_t& state) {
    stepNoise(state);
    return (state * noiseMultiplier) >> 11;
}

#if defined(__x86_64__)
// CHARTREC_NO_AVX2 in the environment keeps to the one-at-a-time loop, so that it is tested on
// processors that have AVX2 too.
bool noiseInFours() {
    return __builtin_cpu_supports("avx2") && std::getenv("CHARTREC_NO_AVX2") == nullptr;
}

// The xorshift's step in each lane.
__attribute__((target("avx2"))) inline __m256i stepNoise(__m256i states) {
    states = _mm256_xor_si256(states, _mm256_srli_epi64(states, 12));
    states = _mm256_xor_si256(states, _mm256_slli_epi64(states, 25));
    return _mm256_xor_si256(states, _mm256_srli_epi64(states, 27));
}

// xorshift64*'s multiply in each lane, modulo 2^64 as one at a time, from 32-bit halves (AVX2
// multiplies no wider), then its draw's 53 bits.
__attribute__((target("avx2"))) inline __m256i noiseBits(__m256i states) {
    const __m256i low = _mm256_set1_epi64x(int64_t(noiseMultiplier));
    const __m256i high = _mm256_set1_epi64x(int64_t(noiseMultiplier >> 32));
    const __m256i cross = _mm256_add_epi64(_mm256_mul_epu32(_mm256_srli_epi64(states, 32), low),
                                           _mm256_mul_epu32(states, high));
    const __m256i product =
        _mm256_add_epi64(_mm256_mul_epu32(states, low), _mm256_slli_epi64(cross, 32));
    return _mm256_srli_epi64(product, 11);
}

// Noise's levels four at a time, every step the same operation as one at a time (none is fused),
// so that the bytes are the same. The four lanes hold four consecutive states of the sequence:
// each stepped four times a round, they are its next four. Returns how many it wrote, a multiple
// of four.
__attribute__((target("avx2"))) size_t
noiseLevelsInFours(uint64_t& state, double offset, double amplitude, std::span<uint8_t> levels) {
    if (levels.size() < 4) return 0;
    // A 53-bit draw as a double, exactly: its high 21 bits under 2^84, its low 32 under 2^52.
    const __m256i highMagic = _mm256_set1_epi64x(0x4530000000000000),
                  lowMagic = _mm256_set1_epi64x(0x4330000000000000);
    const __m256d bothMagic = _mm256_set1_pd(0x1p84 + 0x1p52);
    const __m256d unit = _mm256_set1_pd(1.0 / double(1ULL << 52)), one = _mm256_set1_pd(1.0);
    const __m256d offsets = _mm256_set1_pd(offset), amplitudes = _mm256_set1_pd(amplitude);
    const __m256d middle = _mm256_set1_pd(128.0), scale = _mm256_set1_pd(127.0);
    const __m256d lowest = _mm256_setzero_pd(), highest = _mm256_set1_pd(255.0);
    const __m256d wholeUnits = _mm256_set1_pd(0x1.8p52);
    // Each lane's low byte, lanes 0 and 1 to bytes 0 and 1, lanes 2 and 3 to bytes 2 and 3.
    const __m256i lowBytes =
        _mm256_setr_epi8(0, 8, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, 0, 8,
                         -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1);
    alignas(32) uint64_t firstStates[4];
    for (uint64_t& next : firstStates) {
        stepNoise(state);
        next = state;
    }
    __m256i states = _mm256_load_si256(reinterpret_cast<const __m256i*>(firstStates));
    size_t done = 0;
    for (;;) {
        const __m256i bits = noiseBits(states);
        const __m256d high =
            _mm256_castsi256_pd(_mm256_or_si256(_mm256_srli_epi64(bits, 32), highMagic));
        const __m256d low = _mm256_castsi256_pd(_mm256_blend_epi32(bits, lowMagic, 0b10101010));
        const __m256d draw = _mm256_add_pd(_mm256_sub_pd(high, bothMagic), low);
        const __m256d noise = _mm256_sub_pd(_mm256_mul_pd(draw, unit), one);
        const __m256d level = _mm256_add_pd(offsets, _mm256_mul_pd(amplitudes, noise));
        const __m256d scaled = _mm256_add_pd(middle, _mm256_mul_pd(scale, level));
        // std::clamp's choices, a NaN kept.
        const __m256d held = _mm256_min_pd(highest, _mm256_max_pd(lowest, scaled));
        const __m256i rounded = _mm256_castpd_si256(_mm256_add_pd(held, wholeUnits));
        const __m256i packed = _mm256_shuffle_epi8(rounded, lowBytes);
        const int four = _mm_cvtsi128_si32(
            _mm_or_si128(_mm256_castsi256_si128(packed), _mm256_extracti128_si256(packed, 1)));
        std::memcpy(levels.data() + done, &four, 4);
        done += 4;
        if (done + 4 > levels.size()) break;
        for (int step = 0; step < 4; ++step)
            states = stepNoise(states);
    }
    state = uint64_t(_mm256_extract_epi64(states, 3));
    return done;
}
#endif

// The file is read a block at a time, so that any size costs the same memory. A regular file
// plays again from its start at its end; a stream that cannot go back (a pipe, a FIFO) ends.
class RawFileInput final : public AnalogInput {
public:
    RawFileInput(int fd, std::string path, bool rewinds, bool stopAtEnd)
        : fd(fd), path(std::move(path)), rewinds(rewinds), stopAtEnd(stopAtEnd) {}
    ~RawFileInput() override { ::close(fd); }
    RawFileInput(const RawFileInput&) = delete;
    RawFileInput& operator=(const RawFileInput&) = delete;

    // The first block: false with the reason when the file holds nothing at all.
    bool start(std::string& error) {
        if (fill()) return true;
        error = "raw input file " + inQuotes(path) + " is empty";
        return false;
    }

    uint8_t convert(double) override {
        if (next == length && !fill()) {
            if (stopAtEnd) throw MachineHalt{0, {}};
            return zeroLevel; // nothing plugged in any more
        }
        return block[next++];
    }
    size_t nextLevels(std::span<uint8_t> levels) override {
        if (next == length && !fill()) {
            if (stopAtEnd) throw MachineHalt{0, {}};
            levels[0] = zeroLevel;
            return 1;
        }
        const size_t count = std::min(levels.size(), length - next);
        std::memcpy(levels.data(), block.data() + next, count);
        next += count;
        return count;
    }
    bool hearsTime() const override { return false; }

private:
    // The next block, from the start again at the end of a file that can; false at the end.
    bool fill() {
        for (int attempt = 0; attempt < 2; ++attempt) {
            if (!rewinds) awaitBytes();
            ssize_t got;
            do {
                got = ::read(fd, block.data(), block.size());
            } while (got < 0 && errno == EINTR);
            if (got > 0) {
                next = 0;
                length = size_t(got);
                return true;
            }
            if (ended || !rewinds || ::lseek(fd, 0, SEEK_SET) != 0) break;
        }
        ended = !rewinds;
        length = next = 0;
        return false;
    }

    // A stream may keep the run waiting for its next bytes, but not from a stop signal.
    void awaitBytes() const {
        pollfd waiting{fd, POLLIN, 0};
        for (;;) {
            const int ready = ::poll(&waiting, 1, 100);
            if (ready > 0 || (ready < 0 && errno != EINTR)) return; // bytes, an end, or an error
            if (const int signal = pendingStopSignal())
                throw MachineHalt{exitSignalBase + signal, {}};
        }
    }

    int fd;
    std::string path;
    bool rewinds;
    bool stopAtEnd;
    bool ended = false;
    std::array<uint8_t, 65536> block{};
    size_t next = 0, length = 0;
};

// offset + amplitude x wave, the wave from -1 to 1.
class Generator final : public AnalogInput {
public:
    explicit Generator(const InputSetting& setting) : setting(setting) {}

    uint8_t convert(double seconds) override {
        return levelByte(setting.offset + setting.amplitude * waveAt(seconds));
    }
    size_t nextLevels(std::span<uint8_t> levels) override {
        if (setting.kind == InputKind::Dc) {
            std::fill(levels.begin(), levels.end(), convert(0));
        } else if (setting.kind == InputKind::Noise) {
            // Held in registers for the block: the levels' bytes could otherwise be any of them.
            const double offset = setting.offset, amplitude = setting.amplitude;
            uint64_t state = noiseState;
            size_t done = 0;
#if defined(__x86_64__)
            if (inFours) done = noiseLevelsInFours(state, offset, amplitude, levels);
#endif
            for (uint8_t& level : levels.subspan(done))
                level = levelByte(offset + amplitude * nextNoise(state));
            noiseState = state;
        } else {
            return 0; // heard at each moment
        }
        return levels.size();
    }
    bool hearsTime() const override {
        return setting.kind != InputKind::Noise && setting.kind != InputKind::Dc;
    }

private:
    double waveAt(double seconds) {
        if (setting.kind == InputKind::Noise) return nextNoise();
        if (setting.kind == InputKind::Dc) return setting.number;
        // The phase from the whole cycles taken off first keeps long runs precise.
        const double cycles = seconds * setting.number;
        const double phase = cycles - std::floor(cycles);
        switch (setting.kind) {
        case InputKind::Sine: return std::sin(2.0 * std::numbers::pi * phase);
        case InputKind::Square: return phase < 0.5 ? 1.0 : -1.0;
        case InputKind::Triangle:
            return phase < 0.25 ? 4 * phase : phase < 0.75 ? 2 - 4 * phase : 4 * phase - 4;
        default: return 0;
        }
    }
    // xorshift64*, started from the same state every run so that runs repeat.
    double nextNoise() {
        return nextNoise(noiseState);
    }
    static double nextNoise(uint64_t& state) {
        // 53 bits fit a signed integer, whose conversion is one instruction.
        return double(int64_t(nextNoiseBits(state))) / double(1ULL << 52) - 1.0;
    }

    InputSetting setting;
    uint64_t noiseState = 0x9E3779B97F4A7C15ULL;
#if defined(__x86_64__)
    bool inFours = noiseInFours();
#endif
};

} // namespace

std::unique_ptr<AnalogInput> openGenerator(const InputSetting& setting) {
    return std::make_unique<Generator>(setting);
}

std::unique_ptr<AnalogInput> openRawFile(const std::string& path, bool stopAtEnd,
                                         std::string& error) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    struct stat info {};
    if (fd < 0 || ::fstat(fd, &info) != 0 || S_ISDIR(info.st_mode)) {
        error = "cannot read raw input file " + inQuotes(path) + ": " +
                std::strerror(fd < 0                  ? errno
                              : S_ISDIR(info.st_mode) ? EISDIR
                                                      : errno);
        if (fd >= 0) ::close(fd);
        return nullptr;
    }
    auto input = std::make_unique<RawFileInput>(fd, path, S_ISREG(info.st_mode), stopAtEnd);
    if (!input->start(error)) return nullptr;
    return input;
}
