#include "host/SignalSources.h"

#include "host/Parsing.h"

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

class SineInput final : public AnalogInput {
public:
    explicit SineInput(double hertz) : hertz(hertz) {}
    uint8_t convert(double seconds) override {
        // Phase from the whole cycles removed first, so long runs keep their precision.
        const double cycles = seconds * hertz;
        const double phase = cycles - std::floor(cycles);
        return uint8_t(std::lround(128.0 + 127.0 * std::sin(2.0 * std::numbers::pi * phase)));
    }

private:
    double hertz;
};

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

} // namespace

std::unique_ptr<AnalogInput> openSignalSource(std::string_view spec, std::string& error) {
    const size_t colon = spec.find(':');
    const std::string_view kind = spec.substr(0, colon);
    const std::string_view argument = colon == std::string_view::npos ? "" : spec.substr(colon + 1);
    if (kind == "raw" && !argument.empty()) return openRawFile(std::string(argument), error);
    if (kind == "sine") {
        const auto hertz = parseNumber(argument);
        if (!hertz || !(*hertz > 0.0) || *hertz > 1e6) {
            error =
                "sine frequency '" + std::string(argument) + "' is not a number of hertz above 0";
            return nullptr;
        }
        return std::make_unique<SineInput>(*hertz);
    }
    error = "unknown input '" + std::string(spec) + "' (try raw:PATH or sine:HZ)";
    return nullptr;
}
