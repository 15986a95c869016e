// Samples' wall-clock times from the anchors the host measures: what is kept, and the times told
// between, before and after them.
#include "host/base/TimeAnchors.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

// Anchors at the polls of a run, 4,096 samples apart, at the times `secondsAt` gives.
std::vector<TimeAnchor> polls(int count, const std::function<double(double)>& secondsAt) {
    std::vector<TimeAnchor> anchors;
    for (int i = 0; i < count; ++i) {
        const uint64_t sample = uint64_t(i) * 4096;
        anchors.push_back({sample, secondsAt(double(sample))});
    }
    return anchors;
}

TEST(TimeAnchors, KeepWhatTellsEveryTimeWithinTheTolerance) {
    constexpr double rate = 3e6;
    struct Case {
        const char* name;
        std::vector<TimeAnchor> anchors;
        size_t mostKept;
    };
    const std::vector<Case> cases{
        {"an even pace: the first and the last", polls(1000, [](double s) { return s / rate; }), 2},
        {"a pause of a second: both sides of it",
         polls(1000, [](double s) { return s / rate + (s > 2'000'000 ? 1.0 : 0.0); }), 4},
        {"jitter below the tolerance",
         polls(1000, [](double s) { return s / rate + 0.002 * std::sin(s); }), 40},
        {"a slow drift in the pace", polls(1000, [](double s) { return s / rate + 1e-13 * s * s; }),
         40},
    };
    for (const Case& c : cases) {
        TimeAnchors times;
        for (const TimeAnchor& anchor : c.anchors)
            times.add(anchor);
        EXPECT_LE(times.list().size(), c.mostKept) << c.name;
        EXPECT_EQ(times.list().front(), c.anchors.front()) << c.name;
        EXPECT_EQ(times.list().back(), c.anchors.back()) << c.name;
        for (const TimeAnchor& anchor : c.anchors)
            ASSERT_NEAR(times.secondsAt(double(anchor.sample), rate), anchor.seconds,
                        TimeAnchors::toleranceSeconds * (1 + 1e-9))
                << c.name << " at sample " << anchor.sample;
    }
}

TEST(TimeAnchors, TimesBetweenBeforeAndAfterTheAnchors) {
    TimeAnchors times;
    EXPECT_FALSE(times.meanRate());
    times.add({1000, 1.0});
    // One anchor measures no rate: the rate given.
    EXPECT_DOUBLE_EQ(times.secondsAt(1200, 100), 3.0);
    times.add({2000, 2.0});
    times.add({2100, 4.0}); // paused for two seconds on the way
    times.add({2100, 9.0}); // a sample has one time
    times.add({2200, 3.0}); // and time does not go backwards
    ASSERT_EQ(times.list().size(), 3u);
    const double mean = 1100 / 3.0;
    EXPECT_DOUBLE_EQ(*times.meanRate(), mean);
    struct Case {
        double sample, seconds;
    };
    const std::vector<Case> cases{
        {1000, 1.0},
        {1500, 1.5},
        {2000, 2.0},
        {2050, 3.0},
        {2100, 4.0},
        {1000 - 0.5 * mean, 0.5}, // before the first, at the mean rate
        {2100 + 2 * mean, 6.0},   // after the last, at the mean rate
    };
    for (const Case& c : cases) {
        EXPECT_NEAR(times.secondsAt(c.sample, 200), c.seconds, 1e-9) << c.sample;
        EXPECT_NEAR(times.sampleAt(c.seconds, 200), c.sample, 1e-6) << c.seconds;
    }
    EXPECT_EQ(times.secondsAt(0, 200), 0.0);   // never before the start
    EXPECT_EQ(times.sampleAt(-5.0, 200), 0.0); // nor before the first sample
}

// A clock stepped back, on times that only go forward: from the last time kept they go on to the
// first sample at which the clock's line after the step has passed it, and follow that line.
TEST(TimeAnchors, TimesThatOnlyGoForwardBridgeAStepBack) {
    struct Told {
        double sample, seconds;
    };
    struct Case {
        const char* name;
        std::vector<TimeAnchor> anchors; // a sample a second
        std::vector<Told> told;
    };
    const std::vector<Case> cases{
        {"back 2 s, then on",
         {{0, 0}, {100, 100}, {101, 99}, {200, 198}},
         {{101, 100}, {102, 100}, {103, 101}, {150, 148}, {200, 198}}},
        {"back twice before the clock passed the last time",
         {{0, 0}, {100, 100}, {101, 99}, {102, 97.5}, {200, 195.5}},
         {{103, 100.3}, {105, 100.5}, {106, 101.5}, {150, 145.5}}},
        {"back as the run ends: on at the pace measured",
         {{0, 0}, {100, 100}, {101, 99}},
         {{100, 100}, {101, 101}}},
    };
    for (const Case& c : cases) {
        TimeAnchors times;
        for (const TimeAnchor& anchor : c.anchors)
            times.add(anchor);
        for (const Told& told : c.told)
            EXPECT_NEAR(times.secondsAt(told.sample, 1), told.seconds, 1e-9)
                << c.name << " at sample " << told.sample;
    }
}

TEST(TimeAnchors, StayBoundedHoweverManyPausesWithTheEndsKept) {
    // A stall of 20 ms at every poll: each one a pause to keep, until there are too many.
    const std::vector<TimeAnchor> anchors = polls(int(TimeAnchors::maxAnchors) * 2, [](double s) {
        return s / 1e6 + 0.02 * std::floor(s / 8192);
    });
    TimeAnchors times;
    for (const TimeAnchor& anchor : anchors)
        times.add(anchor);
    EXPECT_LE(times.list().size(), TimeAnchors::maxAnchors);
    EXPECT_GT(times.list().size(), 2u);
    times.thinTo(10);
    EXPECT_LE(times.list().size(), 10u);
    EXPECT_EQ(times.list().front(), anchors.front());
    EXPECT_EQ(times.list().back(), anchors.back());
    const auto outOfOrder = [](const TimeAnchor& a, const TimeAnchor& b) {
        return a.sample >= b.sample || a.seconds > b.seconds;
    };
    EXPECT_EQ(std::adjacent_find(times.list().begin(), times.list().end(), outOfOrder),
              times.list().end());
}

} // namespace
