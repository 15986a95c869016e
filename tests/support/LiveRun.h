#pragma once

#include "BuildConfig.h"
#include "app/Startup.h"
#include "host/RecorderHost.h"
#include "host/output/Screenshot.h"

#include <algorithm>
#include <functional>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

// A front end whose user acts at set moments of a clock that moves only while the host waits.
class FakeFrontEnd final : public FrontEnd {
public:
    struct Timed {
        double at;
        FrontEndEvent event;
    };

    bool interactive() const override { return true; }
    void present(const VideoAdapter&) override { ++presents; }
    void setTitle(const std::string& title) override { titles.push_back(title); }
    void pollEvents(std::vector<FrontEndEvent>& events) override { deliver(events); }
    void waitEvents(double seconds, std::vector<FrontEndEvent>& events) override {
        if (onWait) onWait(now);
        const double until = now + seconds;
        now = next < script.size() && script[next].at < until ? std::max(now, script[next].at)
                                                              : until;
        deliver(events);
    }

    double now = 1000;
    std::vector<Timed> script;
    size_t next = 0;
    int presents = 0;
    std::vector<std::string> titles;
    std::function<void(double)> onWait; // what a test looks at while the host waits

private:
    void deliver(std::vector<FrontEndEvent>& events) {
        for (; next < script.size() && script[next].at <= now; ++next)
            events.push_back(script[next].event);
    }
};

inline FrontEndEvent key(char c) {
    return FrontEndEvent::pcKey(keystroke(0, uint8_t(c)));
}
inline FrontEndEvent request(HostRequest what) {
    return FrontEndEvent::hostRequest(what);
}

// The module on an emulated PC in a live run: the fake front end, paced when a rate is given.
struct LiveRun {
    explicit LiveRun(std::string tail = "P:544 DMA1/R+0", AdapterKind adapter = AdapterKind::Vga)
        : machine(config(std::move(tail), adapter)) {}

    static MachineConfig config(std::string tail, AdapterKind adapter) {
        MachineConfig config;
        config.adapter = adapter;
        config.commandTail = std::move(tail);
        config.environment = {std::string("PROMPT=") + buildLauncherToken};
        return config;
    }

    ModuleRun run(std::optional<double> rate, std::optional<uint64_t> samples,
                  SampleLog* log = nullptr, AnalogInput* input = nullptr) {
        std::unique_ptr<Pacer> pacer;
        // Time passes while the host waits, and as the machine works: so much a sample taken.
        const auto clock = [this] {
            const uint64_t taken = machine.clock.samples();
            frontEnd.now += double(taken - takenAtReading) * secondsPerSample;
            takenAtReading = taken;
            return frontEnd.now;
        };
        if (rate) pacer = std::make_unique<Pacer>(*rate, clock);
        Module module(machine);
        RecorderHost host(machine, {.input = input,
                                    .log = log,
                                    .segments = segments,
                                    .frontEnd = &frontEnd,
                                    .pacer = pacer.get(),
                                    .wallClock = wallClock,
                                    .roll = roll,
                                    .state = &module.state,
                                    .out = &out,
                                    .clock = clock,
                                    .utcClock = utcClock(),
                                    .saveScreenshot = [](const RgbFrame& frame) {
                                        saveDatedScreenshot(frame, nullptr);
                                    }});
        return runModuleFor(module, samples);
    }

    // Unpaced runs (--rate max) hear their input and time their samples by this clock; on a
    // real machine the clock moves as the machine works.
    bool wallClock = false;
    double secondsPerSample = 0;
    uint64_t takenAtReading = 0;
    RollRecorder* roll = nullptr;  // kept as the run goes, when given
    SampleLog* segments = nullptr; // the log in segments, when given
    // The wall clock at a moment of the monotonic one; nothing: the system's.
    std::function<double(double)> utcAt;

    std::function<double()> utcClock() {
        if (!utcAt) return nullptr;
        return [this] { return utcAt(frontEnd.now); };
    }

    FakeFrontEnd frontEnd;
    Machine machine;
    std::ostringstream out;
};
