// How runs end: at the samples, at a file's end, on a signal, and on a full disk.
#include "host/output/WavLayout.h"
#include "support/LogFiles.h"
#include "support/Processes.h"

#include <chrono>
#include <csignal>
#include <cstring>
#include <gtest/gtest.h>
#include <regex>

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
        {"--samples 100 --marks '500:\"valve open\"'", // named as --marks takes it
         "chartrec: 1 mark due after the run's end was not made: 500:\"valve open\"\n"},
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

// Unpaced, the recorder samples as fast as the machine allows, and its times are the wall
// clock's: the log's last time is the time the run sampled for, and a replay of its WAV log
// still draws its chart, sample by sample.
TEST(RunEnds, AnUnpacedRunIsTimedByTheWallClockAndItsReplayDrawsTheSameChart) {
    ScratchFolder scratch;
    const auto timed = [&](const std::string& command, int expectedExit) {
        const auto started = std::chrono::steady_clock::now();
        const auto result = runCommand(command, scratch);
        const std::chrono::duration<double> took = std::chrono::steady_clock::now() - started;
        EXPECT_EQ(result.exitCode, expectedExit) << command << '\n' << result.err;
        return took.count();
    };
    const std::string unpaced = varn + "--input sine:1 --rate max ";
    const std::string keys = "--keys '500:B 1200:] 2000:F' ";
    const std::string wavPath = (scratch / "log.wav").string();
    // Sampling ended by SIGTERM a second after the command started.
    const auto commandStarted = std::chrono::system_clock::now();
    const double wall =
        timed("timeout --preserve-status -s TERM 1 " + unpaced + keys + "--record '" + wavPath +
                  "' --screenshot '" + (scratch / "first.ppm").string() + "'",
              128 + SIGTERM);
    const std::string wav = readWholeFile(wavPath);
    const WavCheck check = checkWav(wav);
    ASSERT_TRUE(check.consistent);
    // The log's times, in its metadata: the last is its last sample's.
    const std::string metadata = wav.substr(0, check.dataOffset);
    const std::regex timeLine("\ntime ([0-9]+) ([0-9.]+)");
    std::sregex_iterator lines(metadata.begin(), metadata.end(), timeLine), none;
    ASSERT_TRUE(lines != none) << "the log's metadata holds no times";
    std::smatch time;
    for (; lines != none; ++lines)
        time = *lines;
    const uint64_t lastSample = std::stoull(time[1]);
    const double lastSeconds = std::stod(time[2]);
    EXPECT_EQ(lastSample + 1, check.dataBytes);
    EXPECT_LT(lastSeconds, wall);
    // The first sample's UTC time, which the log keeps too: the last sample was taken after the
    // stop, which came a second after the command started (a few milliseconds between the
    // clocks, however long the program took to start).
    std::smatch firstUtc;
    ASSERT_TRUE(std::regex_search(metadata, firstUtc, std::regex("\nutc 0 ([0-9.]+)\n")))
        << metadata;
    const std::chrono::duration<double> stoppedAt =
        commandStarted.time_since_epoch() + std::chrono::seconds(1);
    EXPECT_GT(lastSeconds, stoppedAt.count() - std::stod(firstUtc[1]) - 0.005);
    // The header's rate is the mean measured.
    EXPECT_NEAR(little32(wav, 24), double(lastSample) / lastSeconds, 0.01 * little32(wav, 24));
    timed(varn + "--input file:'" + wavPath + "' " + keys + "--screenshot '" +
              (scratch / "replay.ppm").string() + "'",
          0);
    const PpmImage a = readPpm(scratch / "first.ppm"), b = readPpm(scratch / "replay.ppm");
    ASSERT_EQ(a.width, 640);
    EXPECT_EQ(a.pixels, b.pixels);

    // A CSV log's rows: its last one no later than the run took.
    const double csvWall =
        timed(unpaced + "--samples 200000 --record '" + (scratch / "log.csv").string() + "'", 0);
    const std::string csv = readWholeFile(scratch / "log.csv");
    std::smatch last;
    const std::string end = csv.substr(csv.size() - std::min<size_t>(csv.size(), 200));
    ASSERT_TRUE(std::regex_search(
        end, last, std::regex("\n199999,([0-9.]+),[0-9]+\n# rate ([0-9.]+) measured\n$")))
        << end;
    EXPECT_LT(std::stod(last[1]), csvWall);
    EXPECT_GT(std::stod(last[2]), 199999 / csvWall);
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
        // The one error, then the account of the screenshot; a log cut short gives none.
        EXPECT_EQ(std::count(result.err.begin(), result.err.end(), '\n'), 2) << result.err;
        EXPECT_EQ(result.err.find("writing sample log"), 10u) << result.err;
        EXPECT_NE(result.err.find("\nchartrec: screenshot written: '" +
                                  (scratch / "shot.png").string() + "', 640x200\n"),
                  std::string::npos)
            << result.err;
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
