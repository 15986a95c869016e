// How runs end: at the samples, at a file's end, on a signal, and on a full disk.
#include "host/output/WavLayout.h"
#include "support/LogFiles.h"
#include "support/Processes.h"

#include <cstring>
#include <gtest/gtest.h>

namespace {

const std::string varn = std::string(VARN_PROGRAM) + " --video headless ";

TEST(RunEnds, AReplayedWavLogDrawsTheSameChart) {
    ScratchFolder scratch;
    const std::string keys = " --keys '500:B 1200:] 2000:F' ";
    const auto first = runCommand(varn + "--input noise:0.8 --rate 250 --samples 3000" + keys +
                                      "--record '" + (scratch / "log.wav").string() +
                                      "' --screenshot '" + (scratch / "first.ppm").string() + "'",
                                  scratch);
    ASSERT_EQ(first.exitCode, 0) << first.err;
    // Without --samples the replay ends where the file does: after the same 3,000 samples.
    const auto replay =
        runCommand(varn + "--input file:'" + (scratch / "log.wav").string() + "' --rate 250" +
                       keys + "--screenshot '" + (scratch / "replay.ppm").string() + "'",
                   scratch);
    ASSERT_EQ(replay.exitCode, 0) << replay.err;
    const PpmImage a = readPpm(scratch / "first.ppm"), b = readPpm(scratch / "replay.ppm");
    ASSERT_EQ(a.width, 640);
    EXPECT_EQ(a.pixels, b.pixels);
    const WavCheck wav = checkWav(readWholeFile(scratch / "log.wav"));
    EXPECT_TRUE(wav.consistent);
    EXPECT_EQ(wav.dataBytes, 3000u);
}

// Keys and marks scripted after the run's end are said once, on standard error, with how many
// and the first; those due at the last pass are still pressed and made, with a card or without.
TEST(RunEnds, WhatWasDueAfterTheEndIsSaid) {
    struct Case {
        const char* options;
        const char* said;
    };
    const std::vector<Case> cases{
        {"--samples 100 --marks 500:late",
         "chartrec: 1 mark due after the run's end was not made: 500:late\n"},
        {"--samples 100 --marks '100:last 700:later 500:late'",
         "chartrec: 2 marks due after the run's end were not made, the first 500:late\n"},
        {"--samples 100 --keys '99:F 101:ESC 900:x' --marks 2000:late",
         "chartrec: 2 keys due after the run's end were not pressed, the first 101:ESC\n"
         "chartrec: 1 mark due after the run's end was not made: 2000:late\n"},
        {"--keys '20:ESC 30:]' --marks 20:esc", // ended by the module
         "chartrec: 1 key due after the run's end was not pressed: 30:]\n"},
        {"--card none --samples 100 --keys 100:F --marks 100:last",
         "varn: no card answers at the module's port 0x220 (--card none); the module will hear "
         "no card\n"},
    };
    for (const Case& run : cases) {
        ScratchFolder scratch;
        const auto result = runCommand(varn + "--input sine:1 " + run.options, scratch);
        EXPECT_EQ(result.exitCode, 0) << run.options;
        EXPECT_EQ(result.err, run.said) << run.options;
    }
}

TEST(RunEnds, CsvLogsHoldEveryConversionOnce) {
    ScratchFolder scratch;
    const auto result = runCommand(varn + "--input sine:1 --samples 1234 --record '" +
                                       (scratch / "log.csv").string() + "'",
                                   scratch);
    ASSERT_EQ(result.exitCode, 0) << result.err;
    const std::string log = readWholeFile(scratch / "log.csv");
    EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 4 + 1234); // three comments, the names
    EXPECT_NE(log.find("\n1233,6.165,"), std::string::npos);
}

TEST(RunEnds, ADiskThatFillsStopsTheRunOnceWithAClearError) {
    for (const char* name : {"log.wav", "log.csv"}) {
        ScratchFolder scratch;
        // Room for the log to start, not for its 3 million samples; a screenshot still fits.
        const auto result = runCommand(
            withDiskFullAfter(1024, varn + "--input sine:1 --samples 3000000 --record '" +
                                        (scratch / name).string() + "' --screenshot '" +
                                        (scratch / "shot.png").string() + "'"),
            scratch);
        EXPECT_EQ(result.exitCode, 1) << name;
        EXPECT_EQ(std::count(result.err.begin(), result.err.end(), '\n'), 1) << result.err;
        EXPECT_NE(result.err.find("writing sample log"), std::string::npos) << result.err;
        const std::string log = readWholeFile(scratch / name);
        EXPECT_GT(log.size(), 100000u) << name; // what was written before is kept
        if (std::string(name) == "log.wav")
            EXPECT_TRUE(checkWav(log).consistent);
        else
            EXPECT_TRUE(endsOnWholeRow(log));
        EXPECT_TRUE(std::filesystem::exists(scratch / "shot.png")); // still written
    }
}

TEST(RunEnds, ALogThatCannotStartIsAFailedStart) {
    ScratchFolder scratch;
    std::filesystem::create_symlink("/dev/full", scratch / "full.wav");
    const auto result = runCommand(varn + "--input sine:1 --samples 200 --record '" +
                                       (scratch / "full.wav").string() + "'",
                                   scratch);
    EXPECT_EQ(result.exitCode, 2);
    EXPECT_NE(result.err.find("No space left on device"), std::string::npos) << result.err;
}

TEST(RunEnds, SigtermEndsAHeadlessRunWithCompleteFiles) {
    ScratchFolder scratch;
    BackgroundProcess run(varn + "--input sine:1 --record '" + (scratch / "log.wav").string() +
                          "' --screenshot '" + (scratch / "shot.png").string() + "'");
    ASSERT_TRUE(waitFor([&] {
        return std::filesystem::exists(scratch / "log.wav") &&
               std::filesystem::file_size(scratch / "log.wav") > 100000;
    }));
    run.signal(SIGTERM);
    EXPECT_EQ(run.wait(), 128 + SIGTERM);
    const WavCheck wav = checkWav(readWholeFile(scratch / "log.wav"));
    EXPECT_TRUE(wav.consistent);
    EXPECT_GT(wav.dataBytes, 100000u - dataOffset);
    EXPECT_TRUE(std::filesystem::exists(scratch / "shot.png"));
}

} // namespace
