#include "host/output/SampleLog.h"

#include "host/base/FileNames.h"
#include "host/options/HostOptions.h"
#include "platform/MachineHost.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace {

// A file written through a buffer of our own, so that a failure shows at the write that has it.
class LogFile {
public:
    ~LogFile() {
        if (fd >= 0) ::close(fd);
    }
    bool open(const std::string& name, std::string& error) {
        path = name;
        fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        if (fd < 0) error = "cannot write sample log '" + name + "': " + std::strerror(errno);
        return fd >= 0;
    }
    void put(const char* data, size_t size) {
        if (used + size > buffer.size()) flushOrStop();
        std::memcpy(buffer.data() + used, data, size);
        used += size;
    }
    // Writes the buffer; false when the disk refused it.
    bool flush() {
        size_t done = 0;
        while (done < used) {
            const ssize_t wrote = ::write(fd, buffer.data() + done, used - done);
            if (wrote < 0 && errno == EINTR) continue;
            if (wrote <= 0) {
                failure = std::strerror(wrote < 0 ? errno : ENOSPC);
                used = 0;
                return false;
            }
            done += size_t(wrote);
            written += uint64_t(wrote);
        }
        used = 0;
        return true;
    }
    bool writeAt(off_t offset, const void* data, size_t size) {
        ssize_t wrote;
        do {
            wrote = ::pwrite(fd, data, size, offset);
        } while (wrote < 0 && errno == EINTR);
        return wrote == ssize_t(size);
    }
    bool close(std::string& error) {
        const bool closed = ::close(fd) == 0;
        fd = -1;
        if (!closed && failure.empty()) failure = std::strerror(errno);
        if (!failure.empty()) error = "writing sample log '" + path + "' failed: " + failure;
        return failure.empty();
    }
    uint64_t bytesWritten() const { return written; }
    const std::string& name() const { return path; }

private:
    void flushOrStop() {
        if (!flush())
            throw MachineHalt{1, "writing sample log '" + path + "' failed: " + failure +
                                     "; what was written before is kept"};
    }

    int fd = -1;
    std::string path;
    std::array<char, 1 << 16> buffer{};
    size_t used = 0;
    uint64_t written = 0;
    std::string failure;
};

class CsvLog final : public SampleLog {
public:
    bool open(const std::string& path, std::string& error) {
        if (!file.open(path, error)) return false;
        static constexpr char header[] = "sample,seconds,raw\n";
        file.put(header, sizeof header - 1);
        return true;
    }
    void add(uint64_t sample, double seconds, uint8_t raw) override {
        char row[64];
        char* end = std::to_chars(row, row + 24, sample).ptr;
        *end++ = ',';
        end = std::to_chars(end, end + 32, seconds).ptr;
        *end++ = ',';
        end = std::to_chars(end, end + 4, raw).ptr;
        *end++ = '\n';
        file.put(row, size_t(end - row));
    }
    bool finish(std::string& error) override {
        file.flush();
        return file.close(error);
    }

private:
    LogFile file;
};

// RIFF WAVE, PCM, 8 bits unsigned, one channel. The sizes are set when the log is finished.
class WavLog final : public SampleLog {
public:
    bool open(const std::string& path, double samplesPerSecond, std::string& error) {
        if (!file.open(path, error)) return false;
        const auto rate = uint32_t(std::clamp(std::lround(samplesPerSecond), 1L, 0x7FFFFFFFL));
        const std::array<uint8_t, 44> header = wavHeader(rate, 0);
        file.put(reinterpret_cast<const char*>(header.data()), header.size());
        sampleRate = rate;
        return true;
    }
    void add(uint64_t, double, uint8_t raw) override {
        file.put(reinterpret_cast<const char*>(&raw), 1);
    }
    bool finish(std::string& error) override {
        file.flush();
        // Whatever reached the disk gets a header that says so; an odd data chunk gets its pad.
        const uint64_t data = file.bytesWritten() > 44 ? file.bytesWritten() - 44 : 0;
        if (data % 2 == 1) {
            file.put("", 1);
            file.flush();
        }
        const auto header = wavHeader(sampleRate, uint32_t(std::min<uint64_t>(data, 0xFFFFFFD3u)));
        const bool headerWritten =
            file.bytesWritten() < 44 || file.writeAt(0, header.data(), header.size());
        const bool closed = file.close(error);
        if (!headerWritten && closed) error = "cannot complete sample log '" + file.name() + "'";
        return closed && headerWritten;
    }

private:
    static void put32(uint8_t* at, uint32_t value) {
        for (int i = 0; i < 4; ++i)
            at[i] = uint8_t(value >> (8 * i));
    }
    static std::array<uint8_t, 44> wavHeader(uint32_t rate, uint32_t dataBytes) {
        std::array<uint8_t, 44> h{};
        std::memcpy(h.data(), "RIFF", 4);
        put32(&h[4], 36 + dataBytes + (dataBytes & 1));
        std::memcpy(&h[8], "WAVEfmt ", 8);
        put32(&h[16], 16);
        h[20] = 1; // PCM
        h[22] = 1; // one channel
        put32(&h[24], rate);
        put32(&h[28], rate); // bytes per second
        h[32] = 1;           // block align
        h[34] = 8;           // bits per sample
        std::memcpy(&h[36], "data", 4);
        put32(&h[40], dataBytes);
        return h;
    }

    LogFile file;
    uint32_t sampleRate = 0;
};

} // namespace

std::unique_ptr<SampleLog> openSampleLog(const std::string& path, double samplesPerSecond,
                                         std::string& error) {
    const std::string extension = lowerExtension(path);
    if (extension == ".csv") {
        auto log = std::make_unique<CsvLog>();
        if (log->open(path, error)) return log;
    } else if (extension == ".wav") {
        auto log = std::make_unique<WavLog>();
        if (log->open(path, samplesPerSecond, error)) return log;
    } else {
        error = "sample log '" + path + "' must end in .csv or .wav";
    }
    return nullptr;
}
