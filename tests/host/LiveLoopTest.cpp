#include "BuildConfig.h"
#include "app/Startup.h"
#include "host/RecorderHost.h"
#include "host/RecorderRun.h"
#include "host/base/ExitCodes.h"
#include "host/output/SampleLog.h"
#include "host/output/Screenshot.h"
#include "host/sources/AudioFileInput.h"
#include "host/sources/SignalSources.h"
#include "support/Programs.h"

#include <algorithm>
#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <sstream>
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

    ModuleRun run(std::optional<double> rate, std::optional<uint64_t> samples,
                  SampleLog* log = nullptr, AnalogInput* input = nullptr) {
        std::unique_ptr<Pacer> pacer;
        const auto clock = [this] { return frontEnd.now; };
        if (rate) pacer = std::make_unique<Pacer>(*rate, clock);
        RecorderHost host(machine, {.input = input,
                                    .log = log,
                                    .frontEnd = &frontEnd,
                                    .pacer = pacer.get(),
                                    .out = &out,
                                    .clock = clock,
                                    .saveScreenshot = [](const RgbFrame& frame) {
                                        saveDatedScreenshot(frame, nullptr);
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

// A log kept while the run goes holds on the disk every sample older than a second.
TEST(LiveLoop, TheLogReachesTheFileAtLeastOnceASecond) {
    ScratchFolder scratch;
    const std::string path = (scratch / "log.csv").string();
    std::string error;
    auto log = openSampleLog(path, 100, 0, error);
    ASSERT_TRUE(log) << error;
    LiveRun live;
    const double start = live.frontEnd.now;
    double worst = 0; // the largest lag between a sample and its row in the file
    live.frontEnd.onWait = [&](double now) {
        const std::string text = readWholeFile(path);
        const auto rows = double(std::count(text.begin(), text.end(), '\n') - 4);
        worst = std::max(worst, (now - start) - rows / 100);
    };
    live.run(100.0, 500, log.get());
    EXPECT_LT(worst, 1.05);
    EXPECT_GT(worst, 0.5); // it is written a second at a time, not at every sample
    EXPECT_TRUE(log->finish(error));
}

// A rate changed while recording is kept in the log, and the replay draws the same chart.
TEST(LiveLoop, AReplayAfterARateChangeDrawsTheSameChart) {
    ScratchFolder scratch;
    const std::string path = (scratch / "log.wav").string();
    std::string error;
    auto log = openSampleLog(path, 100, 0, error);
    auto noise = openSignalSource("noise", {}, error);
    ASSERT_TRUE(log && noise) << error;
    LiveRun live;
    const double start = live.frontEnd.now;
    live.frontEnd.script = {{start + 1, request(HostRequest::RateUp)},
                            {start + 2, key(']')},
                            {start + 2.5, request(HostRequest::RateDown)},
                            {start + 3, request(HostRequest::RateDown)}};
    live.run(100.0, 600, log.get(), noise->input.get());
    ASSERT_TRUE(log->finish(error)) << error;
    RgbFrame recorded;
    live.machine.video.render(recorded);
    const auto file = openAudioFile(path, false, error);
    ASSERT_TRUE(file && file->recorded) << error;
    EXPECT_EQ(file->recorded->samplesPerSecond, 100);
    EXPECT_EQ(file->recorded->rateChanges,
              (std::vector<RateChange>{{100, 200}, {400, 100}, {450, 50}}));

    MachineOptions replay;
    replay.input = *parseInputSetting("file:" + path, error);
    replay.video = VideoChoice::Headless;
    replay.screenshot = (scratch / "replay.ppm").string();
    std::ostringstream out, err;
    const std::string tail = "P:544 DMA1/R+0";
    // The key at the same pass: the recording's ] came when pass 200 + 100 polled.
    std::string keys;
    replay.keys = *parseKeyScript("300:]", keys);
    EXPECT_EQ(
        runRecorderMachine(replay, tail, {std::string("PROMPT=") + buildLauncherToken}, out, err),
        0)
        << err.str();
    EXPECT_EQ(readPpm(scratch / "replay.ppm").pixels, recorded.pixels);
}

} // namespace
