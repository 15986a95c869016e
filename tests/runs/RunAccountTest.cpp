// A run's length given as time, and what a run says of itself: how far it is while it goes, on
// a terminal, and what it wrote when it ends.
#include "support/ErrTerminal.h"
#include "support/LogFiles.h"
#include "support/Processes.h"

#include <chrono>
#include <filesystem>
#include <gtest/gtest.h>
#include <regex>
#include <string>
#include <thread>
#include <vector>

namespace {

const std::string varn = std::string(VARN_PROGRAM) + " --video headless ";

std::string quoted(const std::filesystem::path& path) {
    return "'" + path.string() + "'";
}

// Rows of samples in a CSV log: those that are not comments or the header.
uint64_t csvSamples(const std::string& csv) {
    const std::regex row(R"((^|\n)\d+,)");
    return uint64_t(
        std::distance(std::sregex_iterator(csv.begin(), csv.end(), row), std::sregex_iterator()));
}

// --duration is the time of the run's clock: duration x rate samples, exactly, past the end of
// a file's input too; the log says so when the run ends.
TEST(RunAccount, ADurationIsThatMuchTimeOfTheRunsClock) {
    ScratchFolder scratch;
    ASSERT_EQ(
        runCommand(varn + "--input sine:1 --samples 100 --record " + quoted(scratch / "short.wav"),
                   scratch)
            .exitCode,
        0);
    struct Case {
        std::string options;
        uint64_t samples;
        const char* time;
    };
    const std::vector<Case> cases{
        {"--duration 90s", 18000, "1m30s"},
        {"--rate 44100 --duration 10s", 441000, "10s"},
        {"--rate 1 --duration 1h30m", 5400, "1h30m"},
        {"--rate 30 --duration 0.1", 3, "0.1s"},
        {"--rate 1e3 --duration 1.5e1s", 15000, "15s"},
        // A log of ours replays at its own rate, and on at the zero level after its end.
        {"--input file:" + quoted(scratch / "short.wav") + " --duration 10s", 2000, "10s"},
    };
    for (const Case& c : cases) {
        const std::filesystem::path log = scratch / "log.csv";
        const std::string input =
            c.options.find("--input") == std::string::npos ? "--input sine:1 " : "";
        const auto result =
            runCommand(varn + input + c.options + " --record " + quoted(log), scratch);
        EXPECT_EQ(result.exitCode, 0) << c.options << result.err;
        EXPECT_EQ(csvSamples(readWholeFile(log)), c.samples) << c.options;
        EXPECT_EQ(result.err, "chartrec: log written: " + quoted(log) + ", " +
                                  std::to_string(c.samples) + " samples, " + c.time + "\n")
            << c.options;
    }
}

// Unpaced, the duration is wall time.
TEST(RunAccount, AnUnpacedRunsDurationIsWallTime) {
    ScratchFolder scratch;
    const auto started = std::chrono::steady_clock::now();
    const auto result = runCommand(varn + "--input sine:1 --rate max --duration 1s --record " +
                                       quoted(scratch / "log.wav"),
                                   scratch);
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - started;
    EXPECT_EQ(result.exitCode, 0) << result.err;
    EXPECT_GE(took.count(), 1.0);
    EXPECT_LT(took.count(), 3.0);
    std::smatch said;
    ASSERT_TRUE(
        std::regex_match(result.err, said,
                         std::regex(R"(chartrec: log written: '.*', (\d+) samples, 1(\.\d+)?s\n)")))
        << result.err;
    EXPECT_EQ(said[1].str(),
              std::to_string(checkWav(readWholeFile(scratch / "log.wav")).dataBytes));
}

// Each file a run wrote says what it holds, in one line, however the run ended.
TEST(RunAccount, EachFileWrittenSaysWhatItHolds) {
    ScratchFolder scratch;
    const auto result = runCommand(
        varn + "--input sine:1 --samples 5e3 --screen text --record " + quoted(scratch / "l.wav") +
            " --screenshot " + quoted(scratch / "s.png") + " --roll " + quoted(scratch / "r.pdf"),
        scratch);
    EXPECT_EQ(result.exitCode, 0) << result.err;
    EXPECT_EQ(result.err, "chartrec: log written: " + quoted(scratch / "l.wav") +
                              ", 5000 samples, 25s\n"
                              "chartrec: screenshot written: " +
                              quoted(scratch / "s.png") +
                              ", 640x200\n"
                              "chartrec: roll written: " +
                              quoted(scratch / "r.pdf") + ", 1 page\n");
    // Stopped, the run says the same of what it kept.
    ErrTerminal terminal;
    BackgroundProcess run(varn + "--input sine:1 --record " + quoted(scratch / "k.csv") + " 2>" +
                          terminal.path + " >/dev/null");
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    run.signal(SIGTERM);
    EXPECT_EQ(run.wait(), 143);
    EXPECT_TRUE(terminal.shows(
        std::regex("chartrec: log written: '.*k.csv', " +
                   std::to_string(csvSamples(readWholeFile(scratch / "k.csv"))) + " samples, ")));
}

// On a terminal a long run keeps one line of how far it is, a few times a second, and takes it
// away before it says what it wrote; elsewhere it shows none.
TEST(RunAccount, ALongHeadlessRunShowsHowFarItIsOnATerminalOnly) {
    ScratchFolder scratch;
    const std::string run =
        varn + "--input sine:1 --duration 7d --record " + quoted(scratch / "log.wav");
    ErrTerminal terminal;
    BackgroundProcess shown(run + " 2>" + terminal.path + " >/dev/null");
    const std::regex progress(R"(\rchartrec: \d+ samples, (\w+) of 7d, \d+ samples/s, \w+ left)");
    ASSERT_TRUE(terminal.shows(progress)) << terminal.text();
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    shown.signal(SIGTERM);
    EXPECT_EQ(shown.wait(), 143);
    ASSERT_TRUE(terminal.shows(std::regex("log written")));
    const std::string text = terminal.text();
    // At most four a second, from the first second on.
    const auto lines = std::distance(std::sregex_iterator(text.begin(), text.end(), progress),
                                     std::sregex_iterator());
    EXPECT_GE(lines, 3);
    EXPECT_LE(lines, 10);
    // Spaces over the last line, and the summary from the start of the line.
    EXPECT_TRUE(std::regex_search(text, std::regex(R"(\r +\rchartrec: log written: )"))) << text;
    EXPECT_EQ(text.find('\r', text.find("log written")), text.rfind("\r\n")) << text;

    const std::filesystem::path errFile = scratch / "err.txt";
    BackgroundProcess hidden(run + " 2>" + quoted(errFile) + " >/dev/null");
    std::this_thread::sleep_for(std::chrono::milliseconds(1800));
    hidden.signal(SIGTERM);
    EXPECT_EQ(hidden.wait(), 143);
    const std::string err = readWholeFile(errFile);
    EXPECT_EQ(err.find('\r'), std::string::npos) << err;
    EXPECT_EQ(err.rfind("chartrec: log written: ", 0), 0u) << err;
}

} // namespace
