// CSV logs replayed: the same chart as their run, their changes of rate and marks made again.
#include "support/LogFiles.h"
#include "support/Processes.h"

#include <algorithm>
#include <fstream>
#include <gtest/gtest.h>
#include <regex>

namespace {

const std::string varn = std::string(VARN_PROGRAM) + " --video headless ";

std::string withoutStart(const std::string& log) {
    return std::regex_replace(log, std::regex("# start [^\n]*\n"), "");
}

TEST(CsvReplay, AReplayedCsvLogDrawsTheSameChartAndLogsTheSameRun) {
    ScratchFolder scratch;
    const std::string keys = " --keys '500:B 1200:] 2000:F' ";
    const auto first = runCommand(
        varn + "--input noise:0.8 --rate 250 --samples 3000 --marks '700:\"valve open\"'" + keys +
            "--record '" + (scratch / "log.csv").string() + "' --screenshot '" +
            (scratch / "first.ppm").string() + "'",
        scratch);
    ASSERT_EQ(first.exitCode, 0) << first.err;
    // Without --rate the replay runs at the log's rate; without --samples it ends with the log.
    const auto replay = runCommand(varn + "--input file:'" + (scratch / "log.csv").string() + "'" +
                                       keys + "--record '" + (scratch / "again.csv").string() +
                                       "' --screenshot '" + (scratch / "replay.ppm").string() + "'",
                                   scratch);
    ASSERT_EQ(replay.exitCode, 0) << replay.err;
    const PpmImage a = readPpm(scratch / "first.ppm"), b = readPpm(scratch / "replay.ppm");
    ASSERT_EQ(a.width, 640);
    EXPECT_EQ(a.pixels, b.pixels);
    EXPECT_EQ(withoutStart(readWholeFile(scratch / "again.csv")),
              withoutStart(readWholeFile(scratch / "log.csv")));
    // Through a pipe named as a CSV log, read whole first: the same chart.
    const std::string fifo = (scratch / "piped.csv").string();
    const auto piped =
        runCommand("mkfifo '" + fifo + "' && (cat '" + (scratch / "log.csv").string() + "' >'" +
                       fifo + "' &) && " + varn + "--input file:'" + fifo + "'" + keys +
                       "--screenshot '" + (scratch / "piped.ppm").string() + "'",
                   scratch);
    ASSERT_EQ(piped.exitCode, 0) << piped.err;
    EXPECT_EQ(readPpm(scratch / "piped.ppm").pixels, a.pixels);
}

// An unpaced run's CSV log, timed by the wall clock in its rows, replays sample by sample too.
TEST(CsvReplay, AnUnpacedRunsCsvLogDrawsTheSameChart) {
    ScratchFolder scratch;
    const std::string keys = " --keys '500:B 1200:] 2000:F' ";
    const auto first = runCommand(varn + "--input noise:0.8 --rate max --samples 3000" + keys +
                                      "--record '" + (scratch / "log.csv").string() +
                                      "' --screenshot '" + (scratch / "first.ppm").string() + "'",
                                  scratch);
    ASSERT_EQ(first.exitCode, 0) << first.err;
    const auto replay =
        runCommand(varn + "--input file:'" + (scratch / "log.csv").string() + "'" + keys +
                       "--screenshot '" + (scratch / "replay.ppm").string() + "'",
                   scratch);
    ASSERT_EQ(replay.exitCode, 0) << replay.err;
    EXPECT_EQ(readPpm(scratch / "first.ppm").pixels, readPpm(scratch / "replay.ppm").pixels);
}

// A long CSV log replays in the memory a short one takes: its rows are read as the run goes.
TEST(CsvReplay, ALongLogReplaysInConstantMemory) {
    ScratchFolder scratch;
    const auto write = [&](const std::string& name, int rows) {
        std::ofstream log(scratch / name);
        log << "# chartrec sample log\n# rate 200\nsample,seconds,raw\n";
        for (int i = 0; i < rows; ++i)
            log << i << ',' << i / 200.0 << ',' << (i % 251) << '\n';
    };
    write("short.csv", 1000);
    write("long.csv", 6000000); // 6 MB of samples, were they held
    const auto peakFor = [&](const std::string& name) {
        const auto [exitCode, megabytes] =
            runMeasured(varn + "--input file:'" + (scratch / name).string() + "' 2>/dev/null");
        EXPECT_EQ(exitCode, 0) << name;
        return megabytes;
    };
    EXPECT_LT(peakFor("long.csv"), peakFor("short.csv") + 4);
}

// A change of rate in a CSV log is made again at its sample, as a WAV log's is: the two replays
// draw one chart, and the replay's own WAV log says the change.
TEST(CsvReplay, ALogsChangeOfRateIsMadeAgain) {
    ScratchFolder scratch;
    std::string csv = "# chartrec sample log\n# start 2026-12-23T15:04:05+01:00\n# rate "
                      "100\nsample,seconds,raw\n";
    double seconds = 0;
    for (int i = 0; i < 2000; ++i) {
        if (i == 800) csv += "# rate 400 from sample 800\n";
        csv += std::to_string(i) + "," + std::to_string(seconds) + "," +
               std::to_string(i % 200 + 28) + "\n";
        seconds += i < 800 ? 0.01 : 0.0025;
        if (i == 1500) csv += "# mark 1500 late\n";
    }
    std::ofstream(scratch / "log.csv") << csv;
    const auto fromCsv = runCommand(varn + "--input file:'" + (scratch / "log.csv").string() +
                                        "' --record '" + (scratch / "log.wav").string() +
                                        "' --screenshot '" + (scratch / "csv.ppm").string() + "'",
                                    scratch);
    ASSERT_EQ(fromCsv.exitCode, 0) << fromCsv.err;
    const std::string wav = readWholeFile(scratch / "log.wav");
    EXPECT_NE(wav.find("\nrate 400 from 800\n"), std::string::npos);
    EXPECT_NE(wav.find("\nmark 1500 late\n"), std::string::npos);
    EXPECT_EQ(checkWav(wav).dataBytes, 2000u);
    const auto fromWav = runCommand(varn + "--input file:'" + (scratch / "log.wav").string() +
                                        "' --screenshot '" + (scratch / "wav.ppm").string() + "'",
                                    scratch);
    ASSERT_EQ(fromWav.exitCode, 0) << fromWav.err;
    EXPECT_EQ(readPpm(scratch / "csv.ppm").pixels, readPpm(scratch / "wav.ppm").pixels);
}

TEST(CsvReplay, ABrokenCsvLogIsOneClearLine) {
    ScratchFolder scratch;
    std::ofstream(scratch / "log.csv") << "# chartrec sample log\n# rate 200\nsample,seconds,raw\n"
                                          "0,0,1\n5,0.025,1\n";
    std::ofstream(scratch / "notes.csv") << "a,b,c\n";
    struct Case {
        const char* name;
        const char* said;
    };
    for (const Case& broken : {Case{"log.csv", "line 5: its rows skip from sample 1 to 5\n"},
                               Case{"notes.csv", "it is not a chartrec sample log\n"},
                               Case{"missing.csv", "No such file or directory\n"}}) {
        const std::string path = (scratch / broken.name).string();
        const auto run = runCommand(varn + "--input file:'" + path + "' --samples 10", scratch);
        EXPECT_EQ(run.exitCode, 2) << broken.name;
        EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
        EXPECT_NE(run.err.find(broken.said), std::string::npos) << run.err;
    }
}

} // namespace
