#pragma once

// What the benchmarks share: a recorder on the emulated PC with a cheap host.
#include "BuildConfig.h"
#include "app/Startup.h"
#include "common/Module.h"

#include <array>
#include <cmath>
#include <memory>
#include <numbers>
#include <string>

namespace bench {

inline constexpr uint64_t samplesPerRun = 1'000'000;

// One cycle of a sine as the card's bytes, 997 of them: cheap to convert, never in step with
// the paper. With `convertFrames`, converts the screen to RGB at 60 frames per second of
// emulated time, as the window does. `watch` is called at every key poll it asks for.
class BenchHost : public MachineHost {
public:
    BenchHost(Machine& machine, bool convertFrames) : machine(machine), frames(convertFrames) {
        for (size_t i = 0; i < bytes.size(); ++i)
            bytes[i] =
                uint8_t(std::lround(128 + 127 * std::sin(2 * std::numbers::pi * double(i) / 997)));
    }
    uint8_t convert(uint64_t, double) override {
        const uint8_t value = bytes[next];
        next = next + 1 == bytes.size() ? 0 : next + 1;
        return value;
    }
    uint64_t beforeKeyPoll(uint64_t sample) override {
        if (!frames) return UINT64_MAX;
        if (machine.clock.seconds() >= nextFrame) {
            machine.video.render(frame);
            nextFrame += 1.0 / 60;
            ++framesConverted;
        }
        return sample + 256;
    }
    uint64_t framesConverted = 0;

protected:
    Machine& machine;

private:
    bool frames;
    std::array<uint8_t, 997> bytes{};
    size_t next = 0;
    RgbFrame frame;
    double nextFrame = 0;
};

// The emulated PC as varn sets it up, with emulated time as fast as the target rate, so that 60
// frames a second of it are 60 frames a second of a recorder running at that rate.
inline MachineConfig recorderConfig(VideoShortcuts shortcuts = {}) {
    MachineConfig config;
    config.commandTail = "P:544 DMA1/R+0";
    config.environment = {std::string("PROMPT=") + buildLauncherToken};
    config.samplesPerSecond = 5e6;
    config.videoShortcuts = shortcuts;
    return config;
}

} // namespace bench
