#include "host/Pacer.h"

#include <gtest/gtest.h>
#include <vector>

namespace {

// A clock that only moves when the pacer sleeps, or when the test says so.
struct FakeTime {
    double now = 100.0;
    std::vector<double> sleeps;
    Pacer pacer(double rate) {
        return Pacer(rate, [this] { return now; });
    }
    // Waits as the live loop does, until the sample is due.
    void pace(Pacer& pacer, uint64_t sample) {
        if (const double delay = pacer.delayBefore(sample); delay > 0) {
            sleeps.push_back(delay);
            now += delay;
        }
    }
};

TEST(Pacer, HoldsTheRateAndCatchesUpABoundedBacklog) {
    FakeTime time;
    Pacer pacer = time.pacer(100);
    time.pace(pacer, 0);
    time.pace(pacer, 1);
    ASSERT_EQ(time.sleeps.size(), 1u);
    EXPECT_NEAR(time.sleeps[0], 0.01, 1e-9);
    time.now += 0.1; // a stall of ten samples: caught up without sleeping
    for (uint64_t sample = 2; sample <= 11; ++sample)
        time.pace(pacer, sample);
    EXPECT_EQ(time.sleeps.size(), 1u);
    time.pace(pacer, 12);
    EXPECT_EQ(time.sleeps.size(), 2u);
    time.now += 10; // a long stall: the backlog is dropped, not raced through
    time.pace(pacer, 13);
    time.pace(pacer, 14);
    EXPECT_EQ(time.sleeps.size(), 3u);
    EXPECT_NEAR(time.sleeps.back(), 0.01, 1e-9);
}

TEST(Pacer, ARateChangeAppliesFromThatSample) {
    FakeTime time;
    Pacer pacer = time.pacer(10);
    time.pace(pacer, 0);
    pacer.setRate(1000, 0);
    time.pace(pacer, 1);
    EXPECT_NEAR(time.sleeps.at(0), 0.001, 1e-9);
}

} // namespace
