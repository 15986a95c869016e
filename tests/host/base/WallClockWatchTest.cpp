#include "host/base/WallClockWatch.h"

#include "host/base/LogMetadata.h"

#include <gtest/gtest.h>
#include <vector>

namespace {

// Readings of a wall clock that keeps time but for what each case does to it, a poll every
// 10 s: what the watch keeps.
TEST(WallClockWatch, KeepsTheFirstReadingOneAMinuteAndBothSidesOfEachStep) {
    struct Case {
        const char* what;
        double stepAt, stepBy; // monotonic seconds; the wall clock moved by
        bool paceChangedAt25;
        std::vector<uint64_t> kept; // the samples anchored over 130 s
    };
    const Case cases[] = {
        {"an even clock", 1e9, 0, false, {0, 60, 120}},
        {"4 ms of slew between two polls", 35, 0.004, false, {0, 60, 120}},
        {"stepped forward", 35, 2, false, {0, 30, 40, 100}},
        {"stepped back", 35, -2, false, {0, 30, 40, 100}},
        {"the pace changed", 1e9, 0, true, {0, 20, 30, 90}},
    };
    for (const Case& clock : cases) {
        WallClockWatch watch;
        std::vector<uint64_t> kept;
        for (double at = 0; at <= 130; at += 10) {
            if (clock.paceChangedAt25 && at == 30) watch.paceChanged();
            const double utc = 1e9 + at + (at >= clock.stepAt ? clock.stepBy : 0);
            for (const TimeAnchor& anchor : watch.read(uint64_t(at), at, utc)) {
                kept.push_back(anchor.sample);
                EXPECT_EQ(anchor.seconds,
                          1e9 + double(anchor.sample) +
                              (double(anchor.sample) >= clock.stepAt ? clock.stepBy : 0))
                    << clock.what;
            }
        }
        EXPECT_EQ(kept, clock.kept) << clock.what;
        ASSERT_TRUE(watch.unkept()) << clock.what;
        EXPECT_EQ(watch.unkept()->sample, 130u) << clock.what;
    }
}

// A log's UTC anchors as the run's times, for its roll: from its start's whole second.
TEST(WallClockWatch, ALogsUtcAnchorsTimeItsRoll) {
    RunFacts facts;
    facts.start = "2026-12-25T14:00:00+01:00"; // 13:00 UTC
    const double start = 1798203600;
    EXPECT_TRUE(wallClockRunTimes(facts).empty());
    facts.utcTimes.add({0, start + 0.25});
    EXPECT_TRUE(wallClockRunTimes(facts).empty()); // one says nothing of the pace
    facts.utcTimes.add({12000, start + 60.26});
    facts.utcTimes.add({12001, start + 58.3}); // stepped back: not on the roll
    facts.utcTimes.add({24000, start + 118.3});
    // The roll holds at 60.26 until the clock's line after the step passes it, 1.96 s of its
    // 11,999 samples a minute later.
    const std::vector<TimeAnchor> expected{
        {0, 0.25}, {12000, 60.26}, {12001 + 392, 60.26}, {24000, 118.3}};
    const std::vector<TimeAnchor> times = wallClockRunTimes(facts).list();
    ASSERT_EQ(times.size(), expected.size());
    for (size_t i = 0; i < times.size(); ++i) {
        EXPECT_EQ(times[i].sample, expected[i].sample);
        EXPECT_NEAR(times[i].seconds, expected[i].seconds, 0.001);
    }
    facts.start.clear();
    EXPECT_TRUE(wallClockRunTimes(facts).empty());
}

} // namespace
