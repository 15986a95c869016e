// An unpaced run (--rate max) through the real host, on a clock that moves as the machine works:
// the log, the roll and the title tell the times the input was heard at, a pause included.
#include "host/RecorderHost.h"
#include "host/output/SampleLog.h"
#include "host/roll/RollLayout.h"
#include "host/sources/AudioFileInput.h"
#include "support/LiveRun.h"
#include "support/LogFiles.h"
#include "support/Programs.h"

#include <algorithm>
#include <cmath>
#include <gtest/gtest.h>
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

constexpr uint64_t samples = 40000;
constexpr double secondsPerReading = 50e-6;

// 40,000 samples in a window at --rate max, a clock reading taking 50 us, and the run paused by
// the user for a second after about one second.
struct UnpacedRun {
    explicit UnpacedRun(SampleLog* log) {
        live.wallClock = true;
        live.secondsPerReading = secondsPerReading;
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
    // The pause: a second without samples.
    double longestGap = 0;
    for (size_t i = 1; i < heard.size(); ++i)
        longestGap = std::max(longestGap, heard[i] - heard[i - 1]);
    EXPECT_NEAR(longestGap, 1.0, 0.01);

    std::string measured;
    const std::vector<double> rows = csvSeconds(readWholeFile(path), measured);
    ASSERT_EQ(rows.size(), samples);
    double worst = 0;
    for (size_t i = 0; i < rows.size(); ++i)
        worst = std::max(worst, std::fabs(rows[i] - heard[i]));
    EXPECT_TRUE(std::is_sorted(rows.begin(), rows.end())); // times never go backwards
    EXPECT_LT(worst, 4 * secondsPerReading); // a few readings of the clock at the polls
    const double mean = double(samples - 1) / (heard.back() - heard.front());
    ASSERT_EQ(measured.substr(0, 7), "# rate ");
    EXPECT_NEAR(std::stod(measured.substr(7)), mean, mean * 0.001) << measured;

    // The roll's times are the same, within what its anchors are thinned to.
    const RollFacts& facts = run.roll.facts();
    ASSERT_GT(facts.columns, 10000u);
    worst = 0;
    for (size_t i = 0; i < heard.size(); ++i)
        worst = std::max(worst, std::fabs(secondsAtSample(facts, double(i)) - heard[i]));
    EXPECT_LT(worst, TimeAnchors::toleranceSeconds + 4 * secondsPerReading);
    EXPECT_NEAR(paperSeconds(facts, facts.columns - 1), heard.back(), 0.01);
    EXPECT_EQ(rollRowCount(facts, 1), uint64_t(heard.back()) + 1);

    // The title, after the pause: the rate while sampling, as the wall clock measured it.
    ASSERT_FALSE(run.live.frontEnd.titles.empty());
    const std::string& title = run.live.frontEnd.titles.back();
    ASSERT_EQ(title.substr(0, 11), "chartrec - ") << title;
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
    EXPECT_LT(worst, TimeAnchors::toleranceSeconds + 4 * secondsPerReading);
    EXPECT_NE(wav.find(std::to_string(std::lround(mean)) + " samples/s"), std::string::npos);
}

} // namespace
