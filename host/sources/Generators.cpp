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
#include <cstring>
#include <fcntl.h>
#include <numbers>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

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
            for (uint8_t& level : levels)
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
    double nextNoise() { return nextNoise(noiseState); }
    static double nextNoise(uint64_t& state) {
        state ^= state >> 12;
        state ^= state << 25;
        state ^= state >> 27;
        const uint64_t value = state * 0x2545F4914F6CDD1DULL;
        // 53 bits fit a signed integer, whose conversion is one instruction.
        return double(int64_t(value >> 11)) / double(1ULL << 52) - 1.0;
    }

    InputSetting setting;
    uint64_t noiseState = 0x9E3779B97F4A7C15ULL;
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
