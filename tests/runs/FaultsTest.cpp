// Bad input and faults from outside: each gets a clear message, and nothing is lost.
#include "support/LogFiles.h"
#include "support/Processes.h"

#include <cstring>
#include <fstream>
#include <gtest/gtest.h>
#include <set>

namespace {

const std::string varn = std::string(VARN_PROGRAM) + " --video headless ";

bool wavComplete(const std::string& wav) {
    return checkWav(wav).consistent;
}

bool pngComplete(const std::string& png) {
    return png.size() > 20 && png.compare(1, 3, "PNG") == 0 &&
           png.compare(png.size() - 8, 4, "IEND") == 0;
}

TEST(Faults, AScreenshotThatCannotBeWrittenAtTheEndLeavesTheOldOne) {
    ScratchFolder scratch;
    std::ofstream(scratch / "shot.ppm") << "an older screenshot";
    const auto result =
        runCommand(withDiskFullAfter(64, varn + "--input sine:1 --samples 50 --screenshot '" +
                                             (scratch / "shot.ppm").string() + "'"),
                   scratch);
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_NE(result.err.find("cannot write screenshot"), std::string::npos) << result.err;
    EXPECT_EQ(readWholeFile(scratch / "shot.ppm"), "an older screenshot");
    size_t files = 0; // nothing half-written left beside it
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(scratch.path))
        ++files;
    EXPECT_EQ(files, 2u) << "shot.ppm and the captured stderr";
}

// The names in a folder, but for the captured stderr.
std::set<std::string> namesIn(const std::filesystem::path& folder) {
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder))
        if (entry.path().filename() != "stderr.txt")
            names.insert(entry.path().lexically_relative(folder).string());
    return names;
}

// Each output option, with the extension of a name it takes.
struct OutputOption {
    std::string option;
    std::string extension;
};
const std::vector<OutputOption> outputOptions{{"--screenshot", ".png"},
                                              {"--record", ".csv"},
                                              {"--record", ".wav"},
                                              {"--roll", ".pdf"},
                                              {"--roll", ".png"}, // numbered pages
                                              {"--roll", ".svg"}, // numbered pages
                                              {"--roll-layout strip --roll", ".png"}};

// Refused at once, in one line naming the option and the file, with nothing made.
void expectRefusedBeforeTheRun(const std::string& prefix, const OutputOption& output,
                               const std::string& path, const ScratchFolder& scratch) {
    const std::string what = output.option + " " + path;
    const std::set<std::string> before = namesIn(scratch.path);
    const auto result = runCommand(prefix + varn + "--input sine:1 --samples 50 " + output.option +
                                       " '" + path + "'",
                                   scratch);
    EXPECT_EQ(result.exitCode, 2) << what;
    EXPECT_EQ(std::count(result.err.begin(), result.err.end(), '\n'), 1) << what << result.err;
    const std::string option = output.option.substr(output.option.rfind(' ') + 1);
    EXPECT_NE(result.err.find(option + " '" + path + "'"), std::string::npos) << result.err;
    EXPECT_EQ(namesIn(scratch.path), before) << what;
}

TEST(Faults, AnOutputThatCannotBeWrittenIsRefusedBeforeTheRun) {
    ScratchFolder scratch;
    std::ofstream(scratch / "file") << "a file where a folder should be";
    for (const OutputOption& output : outputOptions) {
        const std::string taken = (scratch / ("taken" + output.extension)).string();
        std::filesystem::create_directory(taken);
        // Numbered pages are only named after it: the folder in its place is no fault.
        const bool numbered = output.option == "--roll" && output.extension != ".pdf";
        if (!numbered) expectRefusedBeforeTheRun("", output, taken, scratch);
        for (const std::string folder : {"missing", "file"})
            expectRefusedBeforeTheRun(
                "", output, (scratch / folder / ("out" + output.extension)).string(), scratch);
    }
}

// A user's permissions: root writes anywhere, so it runs this as nobody where it can.
TEST(Faults, AnOutputInAFolderThatCannotBeWrittenIsRefusedBeforeTheRun) {
    std::string prefix;
    if (::geteuid() == 0) {
        if (!programsFound({"setpriv"}))
            GTEST_SKIP() << "root writes into a read-only folder, and setpriv is not there to "
                            "run as another user";
        prefix = "setpriv --reuid=65534 --regid=65534 --clear-groups ";
    }
    ScratchFolder scratch;
    std::filesystem::permissions(scratch.path, std::filesystem::perms(0755));
    std::filesystem::create_directory(scratch / "read-only");
    std::ofstream(scratch / "read-only" / "old.png") << "an older screenshot";
    std::filesystem::permissions(scratch / "read-only" / "old.png", std::filesystem::perms(0666));
    std::filesystem::permissions(scratch / "read-only", std::filesystem::perms(0555));
    for (const OutputOption& output : outputOptions)
        expectRefusedBeforeTheRun(
            prefix, output, (scratch / "read-only" / ("out" + output.extension)).string(), scratch);
    // Replaced whole when the run ends, by a file made beside it: the folder must take one.
    expectRefusedBeforeTheRun(prefix, outputOptions[0],
                              (scratch / "read-only" / "old.png").string(), scratch);
}

TEST(Faults, TruncatedAndCorruptAudioFiles) {
    ScratchFolder scratch;
    // A WAV header that promises 10,000 bytes, followed by 300: the 300 play, then the end.
    std::string wav = "RIFF";
    const auto put32 = [&wav](uint32_t v) { wav.append(reinterpret_cast<const char*>(&v), 4); };
    put32(36 + 10000);
    wav += "WAVEfmt ";
    put32(16);
    wav += std::string("\x01\x00\x01\x00", 4);
    put32(200);
    put32(200);
    wav += std::string("\x01\x00\x08\x00", 4);
    wav += "data";
    put32(10000);
    wav += std::string(300, '\x90');
    std::ofstream(scratch / "truncated.wav", std::ios::binary) << wav;
    const auto truncated =
        runCommand(varn + "--input file:'" + (scratch / "truncated.wav").string() + "'", scratch);
    EXPECT_EQ(truncated.exitCode, 0) << truncated.err;

    std::ofstream(scratch / "corrupt.flac", std::ios::binary) << "fLaC" << std::string(200, '\x7f');
    const auto corrupt =
        runCommand(varn + "--input file:'" + (scratch / "corrupt.flac").string() + "'", scratch);
    EXPECT_EQ(corrupt.exitCode, 2);
    EXPECT_NE(corrupt.err.find("corrupt.flac"), std::string::npos) << corrupt.err;
}

TEST(Faults, ARawFileThatVanishesAfterTheStart) {
    ScratchFolder scratch;
    std::ofstream(scratch / "signal.raw", std::ios::binary) << std::string(1000, '\x30');
    BackgroundProcess run(varn + "--input raw:'" + (scratch / "signal.raw").string() +
                          "' --rate 1000000 --screenshot '" + (scratch / "shot.ppm").string() +
                          "' >/dev/null 2>&1");
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    std::filesystem::remove(scratch / "signal.raw");
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    run.signal(SIGTERM);
    EXPECT_EQ(run.wait(), 128 + SIGTERM);
    const PpmImage shot = readPpm(scratch / "shot.ppm");
    ASSERT_EQ(shot.width, 640);
    EXPECT_EQ(shot.at(300, 80), shot.at(10, 10)); // the bars of 0x30 still run from row 72
}

TEST(Faults, ACommandLineOfTenThousandCharacters) {
    ScratchFolder scratch;
    const std::string tail = "P:544 DMA1/R+1" + std::string(10000 - 14, 'x');
    const auto result =
        runCommand(varn + "--samples 100 --input sine:1 --tail '" + tail + "'", scratch);
    EXPECT_EQ(result.exitCode, 0) << result.err;
    EXPECT_EQ(result.out, "");
}

TEST(Faults, AnEnvironmentOfThousandsOfEntries) {
    ScratchFolder scratch;
    std::string environment = "env";
    for (int i = 0; i < 3000; ++i)
        environment += " VARIABLE_" + std::to_string(i) + "=value" + std::to_string(i);
    const auto result =
        runCommand(environment + " PROMPTLY=no " + varn + "--samples 100 --input sine:1", scratch);
    EXPECT_EQ(result.exitCode, 0) << result.err;
    EXPECT_EQ(result.out, ""); // accepted: no refusal, no report
}

// Every signal that stops a run, at moments from the very start on, sent to the launcher alone
// (which passes it on) or to the whole group: the exit code says which, and whatever was begun
// is whole: the logs and the screenshot are complete or not there.
TEST(Faults, EveryStopSignalAtAnyMomentLeavesCompleteFiles) {
    int round = 0;
    for (const int delayMs : {0, 4, 30, 150}) {
        for (const int signal :
             {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGPIPE, SIGUSR1, SIGUSR2, SIGALRM}) {
            ScratchFolder scratch;
            BackgroundProcess run(varn + "--input sine:3 --record '" +
                                  (scratch / "log.wav").string() + "' --screenshot '" +
                                  (scratch / "shot.png").string() + "' >/dev/null 2>&1");
            std::this_thread::sleep_for(std::chrono::milliseconds(delayMs));
            const bool wholeGroup = ++round % 2 == 0;
            wholeGroup ? run.signal(signal) : run.signalLeader(signal);
            const std::string what = std::string(strsignal(signal)) + " after " +
                                     std::to_string(delayMs) + " ms" +
                                     (wholeGroup ? " to the group" : " to varn");
            EXPECT_EQ(run.wait(), 128 + signal) << what;
            if (std::filesystem::exists(scratch / "log.wav")) {
                EXPECT_TRUE(wavComplete(readWholeFile(scratch / "log.wav"))) << what;
            }
            if (std::filesystem::exists(scratch / "shot.png")) {
                EXPECT_TRUE(pngComplete(readWholeFile(scratch / "shot.png"))) << what;
            }
        }
    }
}

} // namespace
