// A sound device's input through a PulseAudio server of the test's own, with a null sink whose
// monitor is the input device: a tone played into the sink is what the recorder hears.
#include "support/Processes.h"

#include <cmath>
#include <gtest/gtest.h>
#include <numbers>
#include <set>
#include <sndfile.h>

namespace {

// Gives each test its own sound server, reached by a socket in a scratch folder, so that the
// machine's own sound setup is neither heard nor changed.
class AudioDeviceInputTest : public ::testing::Test {
protected:
    // A skip here also keeps the test's body from running, so the tests may count on a server that
    // answers.
    void SetUp() override {
        if (!programsFound({"pulseaudio", "pactl", "paplay"}))
            GTEST_SKIP() << "needs pulseaudio, pactl and paplay (scripts/setup.sh test)";
        socket = (scratch / "native").string();
        // -n leaves out the default startup script, so the server has just the two modules named
        // here. The idle time of -1 keeps it up while no client is connected, and auth-anonymous
        // lets clients in without a cookie.
        server = std::make_unique<BackgroundProcess>(
            "env HOME='" + scratch.path.string() + "' XDG_RUNTIME_DIR='" + scratch.path.string() +
            "' pulseaudio -n --daemonize=no --exit-idle-time=-1 --use-pid-file=no"
            " -L 'module-native-protocol-unix socket=" +
            socket +
            " auth-anonymous=1'"
            " -L 'module-null-sink sink_name=tone' >'" +
            (scratch / "pulse.log").string() + "' 2>&1");
        // The process starts before its socket answers, so pactl is tried until it succeeds or the
        // wait runs out.
        if (!waitFor([&] { return pulse("pactl info").exitCode == 0; }, 10))
            GTEST_SKIP() << "PulseAudio did not start: " << readWholeFile(scratch / "pulse.log");
        // With the sink and its monitor as defaults, paplay and the recorder meet without either
        // naming a device.
        pulse("pactl set-default-source tone.monitor");
        pulse("pactl set-default-sink tone");
    }

    // A prefix for a shell command, hence the space at its end. It points PulseAudio clients at
    // the test's socket and holds SDL to its PulseAudio driver.
    std::string environment() const {
        return "env PULSE_SERVER=unix:" + socket + " SDL_AUDIODRIVER=pulseaudio HOME='" +
               scratch.path.string() + "' ";
    }
    CommandResult pulse(const std::string& command) const {
        return runCommand(environment() + command, scratch);
    }
    // Mono 16-bit samples peaking at 24000 of 32767, loud but not clipped. Three hertz for 8
    // seconds makes 352,800 frames, 14,700 a cycle.
    void writeTone(const std::string& path, double hertz, double seconds) const {
        SF_INFO info{};
        info.samplerate = 44100;
        info.channels = 1;
        info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
        SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
        std::vector<short> frames(size_t(seconds * info.samplerate));
        for (size_t i = 0; i < frames.size(); ++i)
            frames[i] =
                short(24000 * std::sin(2 * std::numbers::pi * hertz * double(i) / info.samplerate));
        sf_writef_short(file, frames.data(), sf_count_t(frames.size()));
        sf_close(file);
    }
    // The distinct bars of the paper's surviving columns, as (first ink row, last ink row).
    std::set<std::pair<int, int>> barsOf(const PpmImage& image) const {
        // A set keeps equal bars once, so its size tells how much the trace moves: a flat line
        // gives one bar however many columns it crosses.
        std::set<std::pair<int, int>> bars;
        const auto ink = image.at(10, 10); // the background shows the ink's colour
        for (int x = 300; x <= 534; ++x) {
            int first = -1, last = -1;
            for (int y = 60; y <= 124; ++y)
                if (image.at(x, y) == ink) {
                    // The first ink row is kept and the last moves on, so a gap within a column
                    // still lies inside its bar. A column without ink gives (-1, -1).
                    if (first < 0) first = y;
                    last = y;
                }
            // Row 59 lies just above the rows scanned; ink there means that the background shows
            // through, and the column is left out.
            if (image.at(x, 59) != ink) bars.insert({first, last}); // a column with paper
        }
        return bars;
    }
    PpmImage chartScreenshot(const std::string& name) {
        const auto shot = scratch / name;
        const auto result = runCommand(environment() + VARN_PROGRAM +
                                           " --video headless --input capture --samples 700 "
                                           "--screenshot '" +
                                           shot.string() + "'",
                                       scratch);
        // EXPECT and not ASSERT, since ASSERT returns without a value and cannot stand in a
        // function that returns an image.
        EXPECT_EQ(result.exitCode, 0) << result.err;
        return readPpm(shot);
    }

    ScratchFolder scratch;
    std::string socket;
    std::unique_ptr<BackgroundProcess> server;
};

TEST_F(AudioDeviceInputTest, ATonePlayedIntoTheSinkMovesTheTrace) {
    const auto tone = scratch / "tone.wav";
    writeTone(tone.string(), 3, 8);
    BackgroundProcess player(environment() + "paplay '" + tone.string() + "'");
    // Gives paplay time to connect and start, so that the recording does not begin in silence.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    const PpmImage image = chartScreenshot("tone.ppm");
    // Checked first because barsOf reads pixels as far right as x = 534.
    ASSERT_EQ(image.width, 640);
    EXPECT_GT(barsOf(image).size(), 10u);
}

// Nothing plays, so the sink's monitor is silent and the columns share one bar a single row high:
// row 92, midway between 60 and 124.
TEST_F(AudioDeviceInputTest, SilenceIsAFlatLineAtTheCentre) {
    const PpmImage image = chartScreenshot("silence.ppm");
    ASSERT_EQ(image.width, 640);
    EXPECT_EQ(barsOf(image), (std::set<std::pair<int, int>>{{92, 92}}));
}

TEST_F(AudioDeviceInputTest, ALostDeviceLeavesTheInputSilentAndTheRunGoesOn) {
    BackgroundProcess run(environment() + VARN_PROGRAM +
                          " --video headless --input capture --samples 700 >/dev/null 2>'" +
                          (scratch / "err.txt").string() + "'");
    // Long enough for the run to open the device before the server goes; the loss must come in the
    // middle of the run.
    std::this_thread::sleep_for(std::chrono::milliseconds(1200));
    server.reset(); // the sound server, and the device with it, are gone
    // The error file is read only after this wait, when the run has finished writing it.
    EXPECT_EQ(run.wait(), 0);
    EXPECT_NE(readWholeFile(scratch / "err.txt").find("capture device is gone"), std::string::npos)
        << readWholeFile(scratch / "err.txt");
}

// What auto opens is listed, and named when it opens: here the null sink's monitor.
TEST_F(AudioDeviceInputTest, TheDevicesThatCaptureUsesAreListedAndNamed) {
    const auto listed = runCommand(environment() + VARN_PROGRAM + " --list-inputs", scratch);
    EXPECT_EQ(listed.exitCode, 0) << listed.err;
    EXPECT_NE(listed.out.find("capture:"), std::string::npos) << listed.out << listed.err;
    // Without its first letter the word matches both "Monitor" and "monitor".
    EXPECT_NE(listed.out.find("onitor"), std::string::npos) << listed.out;
    const auto opened = runCommand(
        environment() + VARN_PROGRAM + " --video headless --input auto --samples 10", scratch);
    EXPECT_EQ(opened.exitCode, 0) << opened.err;
    EXPECT_NE(opened.err.find("live capture from '"), std::string::npos) << opened.err;
}

} // namespace
