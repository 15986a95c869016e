// An unpaced run (--rate max) through the real host, on a clock that moves as the machine works:
// the log, the roll and the title tell the times the input was heard at, a pause included.
#include "host/RecorderHost.h"
#include "host/output/SampleLog.h"
#include "host/roll/RollLayout.h"
#include "host/sources/AudioFileInput.h"
#include "host/sources/SignalSources.h"
#include "support/LiveRun.h"
#include "support/LogFiles.h"
#include "support/Programs.h"

#include <algorithm>
#include <cmath>
#include <gtest/gtest.h>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Hears a slow sine, and notes when: the wall time of every conversion, as the host read it.
class HeardTimes final : public AnalogInput {
public:
    uint8_t convert(double seconds) override {
        heard.push_back(seconds);
        return uint8_t(128 + 100 * std::sin(double(heard.size()) / 300));
    }
    std::vector<double> heard;
};

constexpr uint64_t samples = 50000;
constexpr double secondsPerSample = 50e-6;

// 50,000 samples in a window at --rate max, a sample taking 50 us, and the run paused by
// the user for a second after about one second.
struct UnpacedRun {
    explicit UnpacedRun(SampleLog* log) {
        live.wallClock = true;
        live.secondsPerSample = secondsPerSample;
        live.roll = &roll;
        const double start = live.frontEnd.now;
        live.frontEnd.script = {{start + 1.0, request(HostRequest::TogglePause)},
                                {start + 2.0, request(HostRequest::TogglePause)}};
        std::string error;
        EXPECT_TRUE(roll.open(scratch.path.string(), error)) << error;
        EXPECT_TRUE(live.run(std::nullopt, samples, log, &input).halted);
        EXPECT_EQ(input.heard.size(), samples);
    }
    // The rate while sampling, from the times heard.
    double sampledRate() const { return 1000 / (input.heard[1999] - input.heard[999]); }

    ScratchFolder scratch;
    LiveRun live;
    RollRecorder roll;
    HeardTimes input;
};

// The CSV's rows: sample number and seconds, in order.
std::vector<double> csvSeconds(const std::string& text, std::string& measured) {
    std::vector<double> seconds;
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line)) {
        if (line.rfind("# rate ", 0) == 0) measured = line;
        if (line.empty() || !std::isdigit(static_cast<unsigned char>(line[0]))) continue;
        const size_t comma = line.find(',');
        EXPECT_EQ(std::stoull(line.substr(0, comma)), seconds.size());
        seconds.push_back(std::stod(line.substr(comma + 1)));
    }
    return seconds;
}

TEST(UnpacedTimes, TheCsvRollAndTitleTellTheTimesTheInputWasHeardAt) {
    ScratchFolder scratch;
    const std::string path = (scratch / "log.csv").string();
    std::string error;
    auto log = openSampleLog(path, 200, 0, LogTimes::WallClock, error);
    ASSERT_TRUE(log) << error;
    UnpacedRun run(log.get());
    ASSERT_TRUE(log->finish(error)) << error;
    const std::vector<double>& heard = run.input.heard;
    // The pause: a second without samples, begun at the first poll after its moment (a window's
    // run polls every 256 samples).
    double longestGap = 0;
    for (size_t i = 1; i < heard.size(); ++i)
        longestGap = std::max(longestGap, heard[i] - heard[i - 1]);
    EXPECT_NEAR(longestGap, 1.0, 256 * secondsPerSample);

    std::string measured;
    const std::vector<double> rows = csvSeconds(readWholeFile(path), measured);
    ASSERT_EQ(rows.size(), samples);
    double worst = 0;
    for (size_t i = 0; i < rows.size(); ++i)
        worst = std::max(worst, std::fabs(rows[i] - heard[i]));
    EXPECT_TRUE(std::is_sorted(rows.begin(), rows.end())); // times never go backwards
    EXPECT_LT(worst, 4 * secondsPerSample);                // a few samples, around the pause
    const double mean = double(samples - 1) / (heard.back() - heard.front());
    ASSERT_EQ(measured.substr(0, 7), "# rate ");
    EXPECT_NEAR(std::stod(measured.substr(7)), mean, mean * 0.001) << measured;

    // The roll's times are the same, within what its anchors are thinned to.
    const RollFacts& facts = run.roll.facts();
    ASSERT_GT(facts.columns, 10000u);
    worst = 0;
    for (size_t i = 0; i < heard.size(); ++i)
        worst = std::max(worst, std::fabs(secondsAtSample(facts, double(i)) - heard[i]));
    EXPECT_LT(worst, TimeAnchors::toleranceSeconds + 4 * secondsPerSample);
    EXPECT_NEAR(paperSeconds(facts, facts.columns - 1), heard.back(), 0.01);
    EXPECT_EQ(rollRowCount(facts, 1), uint64_t(heard.back()) + 1);

    // The title, after the pause: the rate while sampling, as the wall clock measured it.
    ASSERT_FALSE(run.live.frontEnd.titles.empty());
    const std::string& title = run.live.frontEnd.titles.back();
    ASSERT_EQ(title.substr(0, 11), "chartrec - ") << title;
    ASSERT_TRUE(std::isdigit(static_cast<unsigned char>(title[11]))) << title;
    EXPECT_NEAR(std::stod(title.substr(11)), run.sampledRate(), run.sampledRate() * 0.03) << title;
}

TEST(UnpacedTimes, TheWavHeaderHasTheMeanRateAndItsMetadataTheTimes) {
    ScratchFolder scratch;
    const std::string path = (scratch / "log.wav").string();
    std::string error;
    auto log = openSampleLog(path, 200, 0, LogTimes::WallClock, error);
    ASSERT_TRUE(log) << error;
    UnpacedRun run(log.get());
    ASSERT_TRUE(log->finish(error)) << error;
    const std::vector<double>& heard = run.input.heard;
    const std::string wav = readWholeFile(path);
    ASSERT_TRUE(checkWav(wav).consistent);
    EXPECT_EQ(checkWav(wav).dataBytes, samples);
    const double mean = double(samples - 1) / (heard.back() - heard.front());
    EXPECT_EQ(little32(wav, 24), uint32_t(std::lround(mean))); // samples a second
    EXPECT_EQ(little32(wav, 28), uint32_t(std::lround(mean))); // bytes a second

    // The metadata keeps the nominal rate, for a replay sample by sample, and the times.
    const auto file = openAudioFile(path, false, error);
    ASSERT_TRUE(file && file->recorded) << error;
    const RunFacts& recorded = *file->recorded;
    EXPECT_EQ(recorded.samplesPerSecond, 200);
    ASSERT_FALSE(recorded.times.empty());
    double worst = 0;
    for (size_t i = 0; i < heard.size(); ++i)
        worst = std::max(worst, std::fabs(recorded.times.secondsAt(double(i), 200) - heard[i]));
    EXPECT_LT(worst, TimeAnchors::toleranceSeconds + 4 * secondsPerSample);
    EXPECT_NE(wav.find(std::to_string(std::lround(mean)) + " samples/s"), std::string::npos);
}

// Hands each conversion to a source and notes the moment it was heard at.
class NotedInput final : public AnalogInput {
public:
    explicit NotedInput(std::unique_ptr<AnalogInput> source) : source(std::move(source)) {}
    uint8_t convert(double seconds) override {
        heard.push_back(seconds);
        return source->convert(seconds);
    }
    bool hearsTime() const override { return source->hearsTime(); }
    std::vector<double> heard;

private:
    std::unique_ptr<AnalogInput> source;
};

// A headless run at --rate max reads the wall clock at its polls, not at each conversion: an
// input that hears time is heard at times spread between the readings (every conversion reads
// it only until two polls have measured the pace), one that does not is never timed.
TEST(UnpacedTimes, TheClockIsReadAtThePollsAndOnlyForInputsThatHearTime) {
    struct Case {
        const char* input;
        bool hearsTime;
    };
    for (const Case& c : {Case{"noise", false}, Case{"dc:0.3", false}, Case{"sine:3", true},
                          Case{"square:7,0.5", true}}) {
        SCOPED_TRACE(c.input);
        std::string error;
        auto source = openSignalSource(c.input, {}, error);
        ASSERT_TRUE(source) << error;
        NotedInput input(std::move(source->input));
        Machine machine(LiveRun::config("P:544 DMA1/R+0", AdapterKind::Vga));
        Module module(machine);
        // The wall clock moves a microsecond a sample; each reading is counted.
        uint64_t readings = 0;
        const auto clock = [&] {
            ++readings;
            return 1000 + double(machine.clock.samples()) * 1e-6;
        };
        constexpr uint64_t run = 60000, pollEvery = 4096;
        {
            RecorderHost host(
                machine,
                {.input = &input, .wallClock = true, .state = &module.state, .clock = clock});
            EXPECT_TRUE(runModuleFor(module, run).halted);
        }
        ASSERT_EQ(input.heard.size(), run);
        // The first polls come 1, 2, 4, ... samples apart, until they are pollEvery apart.
        constexpr uint64_t rampPolls = 12;
        const uint64_t polls = rampPolls + run / pollEvery + 1;
        EXPECT_LE(readings, (c.hearsTime ? pollEvery : 0) + polls + 4);
        if (!c.hearsTime) continue;
        EXPECT_TRUE(std::is_sorted(input.heard.begin(), input.heard.end()));
        // Sample i is converted once i + 1 samples have started, the run started at sample 0.
        double worst = 0;
        for (size_t i = 0; i < run; ++i)
            worst = std::max(worst, std::fabs(input.heard[i] - double(i + 1) * 1e-6));
        EXPECT_LT(worst, 2e-6);
    }
}

// However an unpaced run ends, its log's last time is the wall clock's at the end, even where
// the last stretch between two polls went slower than the one before (the process was held up):
// the times heard in that stretch, spread at the pace before, fell behind the clock.
TEST(UnpacedTimes, TheLogEndsAtTheWallTimeTheRunEndedAt) {
    struct Case {
        const char* how;
        std::optional<uint64_t> samples;
        std::optional<double> wallSeconds;
        uint64_t heldUpAfter; // a sample in the run's last stretch
    };
    for (const Case& c : {Case{"told how many samples", 60000, std::nullopt, 59950},
                          Case{"told how long", std::nullopt, 0.05, 48000}}) {
        SCOPED_TRACE(c.how);
        ScratchFolder scratch;
        std::string error;
        auto log =
            openSampleLog((scratch / "log.csv").string(), 200, 0, LogTimes::WallClock, error);
        ASSERT_TRUE(log) << error;
        auto source = openSignalSource("sine:3", {}, error);
        ASSERT_TRUE(source) << error;
        Machine machine(LiveRun::config("P:544 DMA1/R+0", AdapterKind::Vga));
        Module module(machine);
        // A microsecond a sample, and held up for 5 ms once.
        const auto clock = [&] {
            const uint64_t taken = machine.clock.samples();
            return 1000 + double(taken) * 1e-6 + (taken > c.heldUpAfter ? 0.005 : 0);
        };
        {
            RecorderHost host(machine, {.input = source->input.get(),
                                        .log = log.get(),
                                        .wallClock = true,
                                        .wallSeconds = c.wallSeconds,
                                        .state = &module.state,
                                        .clock = clock});
            EXPECT_TRUE(runModuleFor(module, c.samples).halted);
        }
        ASSERT_TRUE(log->finish(error)) << error;
        ASSERT_GT(machine.clock.samples(), c.heldUpAfter);
        const double ended = clock() - 1000;
        EXPECT_NEAR(log->extent().seconds, ended, 10e-6); // within a few samples, not 5 ms
        if (c.wallSeconds) {
            EXPECT_GE(log->extent().seconds, *c.wallSeconds);
        }
    }
}

} // namespace
