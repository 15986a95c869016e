// When a poll for events gives the browser its turn: not right after a wait or a poll gave one.
#include "host/web/PageTurns.h"

#include <gtest/gtest.h>
#include <vector>

namespace {

TEST(PageTurns, APollTakesATurnUnlessTheLastTurnEndedWithinThePeriod) {
    struct Case {
        const char* what;
        std::vector<double> turnsEnded; // seconds, by waits or by polls
        double pollAt;
        bool turn;
    };
    const double period = PageTurns::turnPeriod;
    const std::vector<Case> cases{
        {"never waited (unpaced)", {}, 0, true},
        {"never waited, long after", {}, 1e6, true},
        {"just after a wait", {10}, 10, false},
        {"within the period after a wait", {10}, 10 + period / 2, false},
        {"just past the period after a wait", {10}, 10 + period * 1.01, true},
        {"long after a wait", {10}, 11, true},
        {"the last wait counts", {10, 10.5}, 10.5 + period / 2, false},
        // Unpaced, polls come every few milliseconds and only their own turns space them out.
        {"polls a few milliseconds apart", {10, 10 + 0.004}, 10 + 0.008, false},
        {"a poll a frame after the last turn", {10, 10 + 0.004}, 10.004 + 1.0 / 60, true},
    };
    for (const Case& c : cases) {
        PageTurns turns;
        for (const double ended : c.turnsEnded)
            turns.turnEnded(ended);
        EXPECT_EQ(turns.pollTakesTurn(c.pollAt), c.turn) << c.what;
    }
}

} // namespace
