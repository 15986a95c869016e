/*
 * Runs the whole machine and checks that a run's log, length and roll agree with each other. The
 * first test records a live run with changes of rate and replays its log by way of
 * runRecorderMachine, as a user's options would. The others build a RunSetup straight from options
 * and sources and look at the machine or the roll afterwards. The setup gets plain pointers to the
 * input and the recorded facts, so these are declared before it and outlive it.
 */
#include "host/RunSetup.h"

#include "BuildConfig.h"
#include "host/RecorderRun.h"
#include "host/output/SampleLog.h"
#include "host/roll/RollRecorder.h"
#include "host/sources/AudioFileInput.h"
#include "host/sources/SignalSources.h"
#include "support/LiveRun.h"
#include "support/Programs.h"

#include <chrono>
#include <gtest/gtest.h>
#include <sstream>
#include <string>
#include <vector>

namespace {

// A rate changed while recording is kept in the log, and the replay draws the same chart.
TEST(RunSetup, AReplayAfterARateChangeDrawsTheSameChart) {
    ScratchFolder scratch;
    const std::string path = (scratch / "log.wav").string();
    std::string error;
    auto log = openSampleLog(path, 100, 0, LogTimes::Emulated, error);
    auto noise = openSignalSource("noise", {}, error);
    ASSERT_TRUE(log && noise) << error;
    LiveRun live;
    const double start = live.frontEnd.now;
    // The times turn into samples at the rate of the moment: 1 s at 100 is sample 100; 1 s more at
    // 200 puts the key at 300; half a second more is 400; half a second at 100 is 450. RateUp
    // doubles the rate here and each RateDown halves it.
    live.frontEnd.script = {{start + 1, request(HostRequest::RateUp)},
                            {start + 2, key(']')},
                            {start + 2.5, request(HostRequest::RateDown)},
                            {start + 3, request(HostRequest::RateDown)}};
    live.run(100.0, 600, log.get(), noise->input.get());
    // The log must be finished before it is opened for replay below.
    ASSERT_TRUE(log->finish(error)) << error;
    RgbFrame recorded;
    live.machine.video.render(recorded);
    const auto file = openAudioFile(path, false, error);
    ASSERT_TRUE(file && file->recorded) << error;
    // The rate at the start stays as it was; the later rates stand in the list of changes, each
    // with the sample it applies from.
    EXPECT_EQ(file->recorded->samplesPerSecond, 100);
    EXPECT_EQ(file->recorded->rateChanges,
              (std::vector<RateChange>{{100, 200}, {400, 100}, {450, 50}}));

    MachineOptions replay;
    replay.input = *parseInputSetting("file:" + path, error);
    // The replay opens no window; its picture comes from the screenshot file, which is compared
    // with the live machine's last frame pixel by pixel.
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

// A run told how long ends when its clock gets there: emulated time at the rate, and through a
// replayed log's changes of rate; an unpaced run's wall time.
TEST(RunSetup, ARunToldHowLongEndsWhenItsClockGetsThere) {
    RunFacts changedRate;
    changedRate.samplesPerSecond = 100;
    changedRate.rateChanges = {{100, 200}}; // one second at 100, then 200 a second
    struct Case {
        const char* what;
        const RunFacts* recorded;
        bool unpaced;
        double seconds;
        uint64_t samples; // 0: as many as the wall clock allows
    };
    // With no rate set, 2 s give 400 samples, or 200 a second. The replay gives 100 samples in its
    // first second and 2 × 200 in the other two, 500 in all. Counting 3 s at one rate would give
    // 300 or 600.
    const std::vector<Case> cases{
        {"at the rate", nullptr, false, 2, 400},
        {"a replay through its change of rate", &changedRate, false, 3, 500},
        {"unpaced, by the wall clock", nullptr, true, 0.3, 0},
    };
    for (const Case& c : cases) {
        std::string error;
        auto noise = openSignalSource("noise", {}, error);
        ASSERT_TRUE(noise) << error;
        MachineOptions options;
        options.unpaced = c.unpaced;
        options.length = RunDuration{c.seconds};
        RunSetup setup(options, {.input = noise->input.get(),
                                 .recorded = c.recorded,
                                 .commandTail = "P:544 DMA1/R+0",
                                 .environment = {std::string("PROMPT=") + buildLauncherToken}});
        // The steady clock never jumps, so setting the system's time can't upset the measured
        // length.
        const auto started = std::chrono::steady_clock::now();
        const ModuleRun run = setup.run(nullptr, nullptr, false);
        const std::chrono::duration<double> took = std::chrono::steady_clock::now() - started;
        // Reaching the length halts the machine, and this counts as success: the exit code is 0.
        EXPECT_TRUE(run.halted) << c.what;
        EXPECT_EQ(run.exitCode, 0) << c.what;
        if (c.samples != 0) {
            EXPECT_EQ(setup.machine().clock.samples(), c.samples) << c.what;
        } else {
            // The run may not end early. The second allowed on top leaves room for starting the
            // machine and for a busy computer.
            EXPECT_GE(took.count(), c.seconds) << c.what;
            EXPECT_LT(took.count(), c.seconds + 1) << c.what;
        }
    }
}

// A replayed log's roll is the roll of its run: timed as the log was, never by the replay.
TEST(RunSetup, AReplaysRollKeepsTheTimesOfTheLogsRun) {
    // Anchors tie samples to seconds: here 2000 samples took half a second. A replay would hardly
    // come to just these times by itself, so finding them in the roll shows that they were taken
    // over from the log.
    RunFacts unpacedLog;
    unpacedLog.times.add({0, 0.25});
    unpacedLog.times.add({1999, 0.75});
    // A log with no anchors. Its replay must leave the roll without them too, although it runs
    // unpaced.
    const RunFacts pacedLog;
    struct Case {
        const char* name;
        const RunFacts* recorded;
        bool unpaced;
        bool timedByTheRun; // the roll keeps this run's own wall-clock times
    };
    // The run's own times are kept in just one case, with no log and no pacing. With a log, its
    // anchors are used whichever way it is replayed; at a rate without a log there are none.
    const std::vector<Case> cases{
        {"an unpaced log, replayed at its rate", &unpacedLog, false, false},
        {"an unpaced log, replayed unpaced", &unpacedLog, true, false},
        {"a paced log, replayed unpaced", &pacedLog, true, false},
        {"no log, unpaced", nullptr, true, true},
        {"no log, at a rate", nullptr, false, false},
    };
    for (const Case& c : cases) {
        // A new folder for each case, so that no roll finds what an earlier one left.
        ScratchFolder scratch;
        std::string error;
        auto noise = openSignalSource("noise", {}, error);
        ASSERT_TRUE(noise) << error;
        MachineOptions options;
        options.unpaced = c.unpaced;
        // 2000 samples are numbered 0 to 1999, so the last anchor of a run that times itself must
        // stand at 1999.
        options.length = SampleCount{2000};
        RunSetup setup(options, {.input = noise->input.get(),
                                 .recorded = c.recorded,
                                 .commandTail = "P:544 DMA1/R+0",
                                 .environment = {std::string("PROMPT=") + buildLauncherToken}});
        RollRecorder roll;
        ASSERT_TRUE(roll.open(scratch.path.string(), error)) << error;
        setup.run(nullptr, &roll, false);
        const TimeAnchors& times = roll.facts().run.times;
        if (c.timedByTheRun) {
            // This has to stop the test when it fails, as back() on an empty list is undefined.
            ASSERT_FALSE(times.empty()) << c.name;
            EXPECT_EQ(times.list().back().sample, 1999u) << c.name;
        } else {
            // The whole list is compared, so an anchor added by the replay fails as surely as one
            // lost.
            EXPECT_EQ(times.list(), (c.recorded ? c.recorded->times : TimeAnchors()).list())
                << c.name;
        }
    }
}

} // namespace
