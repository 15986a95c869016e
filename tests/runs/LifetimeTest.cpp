// The module's process and its files, however a run ends or whatever it is given: it never
// outlives its launcher, never destroys a file it did not make, and reads inputs of any size or
// kind in constant memory.
#include "host/base/LogReading.h"
#include "support/LogFiles.h"
#include "support/Processes.h"

#include <fstream>
#include <gtest/gtest.h>
#include <sndfile.h>
#include <sys/stat.h>

namespace {

const std::string varn = std::string(VARN_PROGRAM) + " --video headless ";

// The process a launcher started, once it has.
pid_t childOf(pid_t parent) {
    pid_t child = 0;
    waitFor([&] {
        std::ifstream children("/proc/" + std::to_string(parent) + "/task/" +
                               std::to_string(parent) + "/children");
        return static_cast<bool>(children >> child);
    });
    return child;
}

bool processGone(pid_t pid) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/stat");
    std::string skip, state;
    status >> skip >> skip >> state;
    return !status || state == "Z"; // ended (a zombie waits only for its parent to read it)
}

// Frames of a WAV file as libsndfile reads it; -1 when it cannot be opened.
long long wavFrames(const std::filesystem::path& path) {
    SF_INFO info{};
    SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
    if (file == nullptr) return -1;
    sf_close(file);
    return info.frames;
}

TEST(Lifetime, TheModuleEndsWithinASecondWhenItsLauncherIsKilled) {
    ScratchFolder scratch;
    BackgroundProcess run(varn + "--input sine:1 --record '" + (scratch / "x.wav").string() +
                          "' >/dev/null 2>&1");
    const pid_t module = childOf(run.processId());
    ASSERT_GT(module, 0);
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    run.signalLeader(SIGKILL);
    run.wait();
    EXPECT_TRUE(waitFor([&] { return processGone(module); }, 1.5));
    EXPECT_TRUE(checkWav(readWholeFile(scratch / "x.wav")).consistent); // ended cleanly
}

TEST(Lifetime, AKilledRunLeavesLogsThatRead) {
    for (const char* name : {"log.wav", "log.csv"}) {
        ScratchFolder scratch;
        BackgroundProcess run(varn + "--input sine:1 --record '" + (scratch / name).string() +
                              "' >/dev/null 2>&1");
        const bool wav = std::string(name) == "log.wav";
        // Killed once the log holds a thousand samples, however slowly the run starts (the
        // sanitizers' build takes more than a second to); unpaced, a CSV grows by gigabytes in
        // seconds, so its size is looked at, not its rows (a row is at least six bytes).
        const auto holdsSamples = [&] {
            if (wav) return wavFrames(scratch / name) > 1000;
            std::error_code unknown;
            const auto size = std::filesystem::file_size(scratch / name, unknown);
            return !unknown && size > 1000 * 6 + 200;
        };
        std::this_thread::sleep_for(std::chrono::milliseconds(1500));
        EXPECT_TRUE(waitFor(holdsSamples, 30)) << name;
        run.signal(SIGKILL); // no chance to finish anything
        run.wait();
        if (wav) {
            EXPECT_GT(wavFrames(scratch / name), 1000) << name;
        } else {
            // Read as a log up to its last whole row: a kill may cut the last write short, as
            // the kernel stops a write of several pages at a page's end for a fatal signal.
            std::ifstream text(scratch / name);
            std::string error;
            const auto read = readCsvLog(text, error, false);
            ASSERT_TRUE(read) << error;
            EXPECT_GT(read->count, 1000u) << name;
        }
    }
}

TEST(Lifetime, AClosedStandardOutputLosesNothing) {
    ScratchFolder scratch;
    const auto result = runCommand("( ( sleep 0.5; " + varn +
                                       "--screen text --input sine:1 --samples 100000 --record '" +
                                       (scratch / "cp.wav").string() + "'; echo $? >'" +
                                       (scratch / "exit").string() + "' ) | true )",
                                   scratch);
    EXPECT_EQ(readWholeFile(scratch / "exit"), "0\n") << result.err;
    EXPECT_EQ(checkWav(readWholeFile(scratch / "cp.wav")).dataBytes, 100000u);
    // The one notice, and the log's account at the end.
    EXPECT_EQ(std::count(result.err.begin(), result.err.end(), '\n'), 2) << result.err;
    EXPECT_NE(result.err.find("standard output"), std::string::npos) << result.err;
    EXPECT_NE(result.err.find("chartrec: log written: '" + (scratch / "cp.wav").string() +
                              "', 100000 samples, 8m20s\n"),
              std::string::npos)
        << result.err;
}

TEST(Lifetime, NoOutputIsEverTheInput) {
    ScratchFolder scratch;
    const std::string input = (scratch / "same.wav").string();
    ASSERT_EQ(runCommand(varn + "--input sine:1 --samples 500 --record '" + input + "'", scratch)
                  .exitCode,
              0);
    const std::string before = readWholeFile(input);
    std::filesystem::create_hard_link(input, scratch / "linked.wav");
    std::filesystem::create_symlink(input, scratch / "pointer.wav");
    for (const std::string& output :
         {input, (scratch / "." / "same.wav").string(), (scratch / "linked.wav").string(),
          (scratch / "pointer.wav").string()}) {
        const auto result =
            runCommand(varn + "--input file:'" + input + "' --record '" + output + "'", scratch);
        EXPECT_EQ(result.exitCode, 2) << output;
        EXPECT_NE(result.err.find("--record"), std::string::npos) << result.err;
        EXPECT_EQ(readWholeFile(input), before) << output;
    }
}

TEST(Lifetime, AStartThatFailsLeavesExistingFilesAlone) {
    ScratchFolder scratch;
    std::ofstream(scratch / "keep.wav") << "kept";
    std::ofstream(scratch / "keep.png") << "kept";
    for (const std::string& options :
         {std::string("--video window"), std::string("--input file:/nonexistent.wav")}) {
        const auto result =
            runCommand("env -u DISPLAY -u WAYLAND_DISPLAY " + std::string(VARN_PROGRAM) + " " +
                           options + " --record '" + (scratch / "keep.wav").string() +
                           "' --screenshot '" + (scratch / "keep.png").string() + "'",
                       scratch);
        EXPECT_EQ(result.exitCode, 2) << options << result.err;
        EXPECT_EQ(readWholeFile(scratch / "keep.wav"), "kept") << options;
        EXPECT_EQ(readWholeFile(scratch / "keep.png"), "kept") << options;
    }
}

TEST(Lifetime, StreamsOfAnyKindAreReadAsTheyComeInConstantMemory) {
    ScratchFolder scratch;
    const std::string fifo = (scratch / "fifo").string();
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    ASSERT_EQ(runCommand(varn + "--input sine:2 --samples 4000 --record '" +
                             (scratch / "chart.wav").string() + "'",
                         scratch)
                  .exitCode,
              0);
    struct Case {
        std::string input;
        std::string before; // started beside the run, in the background
        uint32_t samples;   // logged before the stream's end ended the run
    };
    const std::vector<Case> cases{
        {"raw:<(head -c 1000 /dev/urandom)", "", 1000},
        {"raw:" + fifo, "head -c 5000 /dev/urandom >'" + fifo + "' &", 5000},
        {"file:<(cat '" + (scratch / "chart.wav").string() + "')", "", 4000},
    };
    for (const Case& c : cases) {
        const auto [exitCode, megabytes] =
            runMeasured(c.before + varn + "--input " + c.input + " --record '" +
                        (scratch / "log.wav").string() + "' 2>/dev/null");
        EXPECT_EQ(exitCode, 0) << c.input;
        EXPECT_EQ(checkWav(readWholeFile(scratch / "log.wav")).dataBytes, c.samples) << c.input;
    }
    // An endless stream, and a big file: the memory stays what a tiny file takes, whatever
    // their size (a few megabytes at most for their buffers; under 20 MB in all).
    std::ofstream(scratch / "tiny.raw") << "x";
    std::ofstream(scratch / "big.raw") << "x";
    std::filesystem::resize_file(scratch / "big.raw", 512u << 20); // sparse
    const auto peakFor = [&](const std::string& input) {
        const auto [exitCode, megabytes] =
            runMeasured(varn + "--input raw:" + input + " --samples 3000000 2>/dev/null");
        EXPECT_EQ(exitCode, 0) << input;
        return megabytes;
    };
    const double tiny = peakFor((scratch / "tiny.raw").string());
    for (const std::string& input : {std::string("/dev/zero"), (scratch / "big.raw").string()})
        EXPECT_LT(peakFor(input), tiny + 4) << input;
}

TEST(Lifetime, AReplayAtAFractionalRateIsExact) {
    ScratchFolder scratch;
    const std::string keys = " --keys '700:] 1500:B' ";
    const auto first = runCommand(varn + "--input noise --rate 12.5 --samples 2500" + keys +
                                      "--record '" + (scratch / "log.wav").string() +
                                      "' --screenshot '" + (scratch / "first.ppm").string() + "'",
                                  scratch);
    ASSERT_EQ(first.exitCode, 0) << first.err;
    for (const std::string& rate :
         {std::string(), std::string(" --rate 12.5"), std::string(" --rate 200.4")}) {
        const auto replay =
            runCommand(varn + "--input file:'" + (scratch / "log.wav").string() + "'" + rate +
                           keys + "--screenshot '" + (scratch / "replay.ppm").string() + "'",
                       scratch);
        ASSERT_EQ(replay.exitCode, 0) << replay.err;
        EXPECT_EQ(readPpm(scratch / "first.ppm").pixels, readPpm(scratch / "replay.ppm").pixels)
            << "replayed at" << rate;
    }
    const std::string csv = (scratch / "log.csv").string();
    ASSERT_EQ(
        runCommand(varn + "--input sine:1 --rate 12.5 --samples 3 --record '" + csv + "'", scratch)
            .exitCode,
        0);
    EXPECT_NE(readWholeFile(csv).find("# rate 12.5\n"), std::string::npos);
}

} // namespace
