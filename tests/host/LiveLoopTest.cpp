#include "BuildConfig.h"
#include "app/Startup.h"
#include "host/RecorderHost.h"
#include "host/base/ExitCodes.h"
#include "support/Programs.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

namespace {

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

private:
    void deliver(std::vector<FrontEndEvent>& events) {
        for (; next < script.size() && script[next].at <= now; ++next)
            events.push_back(script[next].event);
    }
};

FrontEndEvent key(char c) {
    return FrontEndEvent::pcKey(keystroke(0, uint8_t(c)));
}
FrontEndEvent request(HostRequest what) {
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

    ModuleRun run(std::optional<double> rate, std::optional<uint64_t> samples) {
        std::unique_ptr<Pacer> pacer;
        if (rate) pacer = std::make_unique<Pacer>(*rate, [this] { return frontEnd.now; });
        RecorderHost host(
            machine, {.frontEnd = &frontEnd, .pacer = pacer.get(), .out = &out, .clock = [this] {
                          return frontEnd.now;
                      }});
        Module module(machine);
        return runModuleFor(module, samples);
    }

    FakeFrontEnd frontEnd;
    Machine machine;
    std::ostringstream out;
};

TEST(LiveLoop, HoldsTheRateInWallTimeAndDrawsOnlyWhatChanged) {
    LiveRun live;
    const double start = live.frontEnd.now;
    EXPECT_TRUE(live.run(100.0, 300).halted);
    // 300 samples at 100 a second: three seconds of the front end's clock.
    EXPECT_NEAR(live.frontEnd.now - start, 3.0, 0.02);
    // The chart changes at every sample, but frames come at most 60 a second.
    EXPECT_GT(live.frontEnd.presents, 100);
    EXPECT_LE(live.frontEnd.presents, 3 * 60 + 8);
    EXPECT_EQ(live.frontEnd.titles.front(), "chartrec - 100 samples/s");
}

TEST(LiveLoop, HotkeysWorkWhileTheReportWaitsForItsKey) {
    ScratchFolder scratch;
    const auto folder = std::filesystem::current_path();
    std::filesystem::current_path(scratch.path); // where the screenshot hotkey writes
    LiveRun live("abc"); // too short a command line: the report, then a wait for a key
    const double start = live.frontEnd.now;
    live.frontEnd.script = {{start + 1, request(HostRequest::Screenshot)},
                            {start + 2, request(HostRequest::TogglePause)},
                            {start + 3, key('x')}, // waits in the buffer while paused
                            {start + 4, request(HostRequest::TogglePause)}};
    const ModuleRun run = live.run(std::nullopt, std::nullopt);
    std::filesystem::current_path(folder);
    EXPECT_FALSE(run.halted);
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_DOUBLE_EQ(live.frontEnd.now, start + 4); // the key ended the wait once resumed
    int screenshots = 0;
    for (const auto& entry : std::filesystem::directory_iterator(scratch.path))
        screenshots += entry.path().extension() == ".png";
    EXPECT_EQ(screenshots, 1);
    EXPECT_NE(live.out.str().find("Hit any key to return to system"), std::string::npos);
    // Nothing changed on the screen during the wait: no frame after the report's.
    const int presents = live.frontEnd.presents;
    EXPECT_LE(presents, 6);
}

TEST(LiveLoop, KeysTypedDuringTheReportsPauseAreDiscarded) {
    // On an EGA the exit's 640x480 mode fails: Esc leads to the error report.
    LiveRun live("P:544 DMA1/R+0", AdapterKind::Ega);
    const double start = live.frontEnd.now;
    live.frontEnd.script = {{start, FrontEndEvent::pcKey(keystroke(0x01, 27))},
                            {start + 0.2, key('a')}, // during the brief pause: type-ahead
                            {start + 2, key('b')}};
    const ModuleRun run = live.run(std::nullopt, std::nullopt);
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_NE(live.out.str().find("Illegal function call"), std::string::npos);
    EXPECT_DOUBLE_EQ(live.frontEnd.now, start + 2); // only the later key ended the report
}

TEST(LiveLoop, ClosingTheFrontEndHaltsTheRun) {
    LiveRun live;
    live.frontEnd.script = {{live.frontEnd.now + 0.5, request(HostRequest::Quit)}};
    const ModuleRun run = live.run(200.0, std::nullopt);
    EXPECT_TRUE(run.halted);
    EXPECT_EQ(run.exitCode, exitWindowClosed);
    EXPECT_NEAR(double(live.machine.clock.samples()), 100, 2);
}

} // namespace
