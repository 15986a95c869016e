// A paced run's roll timed by the wall clock's readings as it goes, on clocks of the test's own:
// without a log, through a change of rate, a step and a pause.
#include "host/base/LogMetadata.h"
#include "support/AnalogInputs.h"
#include "support/LiveRun.h"
#include "support/Programs.h"

#include <algorithm>
#include <cmath>
#include <ctime>
#include <gtest/gtest.h>

namespace {

constexpr double monday = 1798156800 + 4 * 86400 + 13 * 3600 + 17.25; // a Tuesday, 13:00:17.25

// A roll of a run of `rate` samples a second started at monday's whole second, kept in a scratch
// folder.
struct PacedRoll {
    explicit PacedRoll(double rate) {
        std::string error;
        EXPECT_TRUE(roll.open(scratch.path.string(), error)) << error;
        roll.facts().run.samplesPerSecond = rate;
        roll.facts().run.start = isoLocalTime(startSecond);
    }
    ScratchFolder scratch;
    RollRecorder roll;
    const std::time_t startSecond = std::time_t(std::floor(monday));
};

// Without a log the roll is timed by the clock's readings all the same, through a change of rate
// too: a window's or a station's roll kept for the viewer or the day's pages only.
TEST(PacedRollTimes, KeptWithoutALogFollowTheClockThroughAChangeOfRateAndAStep) {
    constexpr double rate = 10;
    constexpr double stepAt = 5400, stepBy = 2;
    const auto utcAt = [](double since) {
        return monday + since * (1 + 50e-6) + (since >= stepAt ? stepBy : 0);
    };
    PacedRoll paced(rate);
    RollRecorder& roll = paced.roll;
    const std::time_t startSecond = paced.startSecond;
    LiveRun live;
    const double start = live.frontEnd.now;
    live.utcAt = [&](double monotonic) { return utcAt(monotonic - start); };
    live.frontEnd.script = {{start + 3600, request(HostRequest::RateUp)}};
    live.roll = &roll;
    const auto epoch = double(startSecond);
    // The newest paper as the run goes, where the viewer and the day's pages find it: never
    // ahead of the clock, the samples since the last anchor at the rate they are taken at.
    double lookedAt = 0, mostAhead = -1e9;
    live.frontEnd.onWait = [&](double now) {
        const RollFacts& facts = roll.facts();
        if (now - lookedAt < 7 || facts.columns == 0) return;
        lookedAt = now;
        const double newest = epoch + paperSeconds(facts, facts.columns - 1);
        mostAhead = std::max(mostAhead, newest - utcAt(now - start));
    };
    TakenAt input(live.frontEnd.now);
    live.run(rate, 150'000, nullptr, &input);
    ASSERT_FALSE(roll.facts().run.rateChanges.empty());
    EXPECT_LT(mostAhead, 0.003);
    for (size_t sample = 0; sample < input.taken.size(); sample += 997) {
        const double since = input.taken[sample] - start;
        if (std::fabs(since - stepAt) < 120) continue;
        EXPECT_NEAR(epoch + secondsAtSample(roll.facts(), double(sample)), utcAt(since), 0.003)
            << "sample " << sample;
    }
    const size_t last = input.taken.size() - 1;
    EXPECT_NEAR(epoch + secondsAtSample(roll.facts(), double(last)),
                utcAt(input.taken[last] - start), 0.003);
}

// A paced run paused for five minutes: the readings on both sides of the pause are kept, so that
// no sample near it is spread over the time it stood still.
TEST(PacedRollTimes, APauseIsAnchoredOnBothSides) {
    constexpr double rate = 10;
    PacedRoll paced(rate);
    RollRecorder& roll = paced.roll;
    const std::time_t startSecond = paced.startSecond;
    LiveRun live;
    const double start = live.frontEnd.now;
    live.utcAt = [&](double monotonic) { return monday + monotonic - start; };
    live.frontEnd.script = {{start + 90, request(HostRequest::TogglePause)},
                            {start + 390, request(HostRequest::TogglePause)}};
    live.roll = &roll;
    TakenAt input(live.frontEnd.now);
    live.run(rate, 3000, nullptr, &input);
    const auto epoch = double(startSecond);
    ASSERT_GT(input.taken.back() - start, 390);
    for (size_t sample = 0; sample < input.taken.size(); sample += 7)
        EXPECT_NEAR(epoch + secondsAtSample(roll.facts(), double(sample)),
                    monday + input.taken[sample] - start, 0.003)
            << "sample " << sample;
}

} // namespace
