// The live loop through the recorder's host: pace, frames, hotkeys, pauses and waits.
#include "host/LiveLoop.h"

#include "host/base/ExitCodes.h"
#include "support/LiveRun.h"
#include "support/Programs.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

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

TEST(LiveLoop, ClosingTheFrontEndOrLosingItsDisplayHaltsTheRun) {
    const std::vector<std::pair<HostRequest, std::string>> endings{
        {HostRequest::Quit, ""},
        {HostRequest::DisplayLost, "the display was lost"},
        {HostRequest::WindowDestroyed, "the window was destroyed"},
    };
    for (const auto& [ending, reason] : endings) {
        LiveRun live;
        live.frontEnd.script = {{live.frontEnd.now + 0.5, request(ending)}};
        const ModuleRun run = live.run(200.0, std::nullopt);
        EXPECT_TRUE(run.halted) << int(ending);
        EXPECT_EQ(run.exitCode, exitWindowClosed) << int(ending);
        EXPECT_EQ(run.reason, reason);
        EXPECT_NEAR(double(live.machine.clock.samples()), 100, 2) << int(ending);
    }
}

} // namespace
