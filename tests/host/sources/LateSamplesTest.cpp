// When a run waits for a late burst of samples, and when it goes on without.
#include "host/sources/LateSamples.h"

#include <gtest/gtest.h>

namespace {

// Samples that have come are taken whatever else holds. Without them, a typed key or a run already
// silent goes on at once, even with no time waited; otherwise the run waits while under 2 seconds,
// so 1.9 waits and 2.0 does not. Facts a case leaves out keep their defaults.
TEST(LateSamples, TheRunWaitsBrieflyThenGoesOnAndAKeyNeverWaits) {
    struct Case {
        const char* what;
        LateSampleFacts facts;
        LateSampleStep step;
    };
    const std::vector<Case> cases{
        {"come", {.come = true}, LateSampleStep::Take},
        {"come after going on silent", {.come = true, .silent = true}, LateSampleStep::Take},
        {"come as a key is typed", {.come = true, .keyTyped = true}, LateSampleStep::Take},
        {"just late", {.waitedSeconds = 0}, LateSampleStep::Wait},
        {"late a while", {.waitedSeconds = 1.9}, LateSampleStep::Wait},
        {"late too long", {.waitedSeconds = 2.0}, LateSampleStep::GoOnSilent},
        {"a key for the module", {.keyTyped = true}, LateSampleStep::GoOnSilent},
        {"already silent", {.silent = true}, LateSampleStep::GoOnSilent},
    };
    for (const Case& given : cases)
        EXPECT_EQ(lateSampleStep(given.facts), given.step) << given.what;
}

} // namespace
