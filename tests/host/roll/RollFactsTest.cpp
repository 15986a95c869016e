// Times of the roll's columns and the passes that wrote them.
#include "host/roll/RollFacts.h"

#include "support/TwoSegments.h"

#include <gtest/gtest.h>
#include <vector>

namespace {

TEST(RollFacts, TimesFollowTheRateAndItsChanges) {
    RollFacts facts;
    facts.run.samplesPerSecond = 100;
    facts.run.rateChanges = {{100, 200}, {300, 50}};
    struct Case {
        double sample, seconds, rate;
    };
    const std::vector<Case> cases{
        {0, 0, 100}, {50, 0.5, 100}, {100, 1, 200}, {150, 1.25, 200}, {300, 2, 50}, {350, 3, 50},
    };
    for (const Case& c : cases) {
        EXPECT_DOUBLE_EQ(secondsAtSample(facts, c.sample), c.seconds) << c.sample;
        EXPECT_DOUBLE_EQ(sampleAtSeconds(facts, c.seconds), c.sample) << c.sample;
        EXPECT_DOUBLE_EQ(rateAtSample(facts, c.sample), c.rate) << c.sample;
    }
}

TEST(RollFacts, ColumnsKnowTheirPassesAndPaperTimes) {
    const RollFacts facts = twoSegments();
    struct Case {
        uint64_t column, pass;
        double seconds;
    };
    const std::vector<Case> cases{
        {0, 0, 0},      // the slot at 535 before the first pass: no earlier than the start
        {1, 1, 0.0075}, // an advance's columns spread over its five samples
        {2, 5, 0.02},   {7, 16, 0.0825}, {8, 28, 0.135}, {11, 31, 0.15375}, {12, 33, 0.16},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(passOfColumn(facts, c.column).number(), c.pass) << c.column;
        EXPECT_DOUBLE_EQ(paperSeconds(facts, c.column), c.seconds) << c.column;
    }
    EXPECT_EQ(firstColumnOfPass(facts, Pass::numbered(17)), 8u);
    EXPECT_EQ(firstColumnOfPass(facts, Pass::numbered(1000)), 20u);
    EXPECT_EQ(firstColumnFrom(facts, 0.02), 2u);
    EXPECT_EQ(firstColumnFrom(facts, 0.021), 3u);
}

} // namespace
