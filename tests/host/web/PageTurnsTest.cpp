// When a poll for events gives the browser its turn: not right after a wait has given it one.
#include "host/web/PageTurns.h"

#include <gtest/gtest.h>
#include <vector>

namespace {

TEST(PageTurns, APollTakesATurnUnlessAWaitJustGaveOne) {
    struct Case {
        const char* what;
        std::vector<double> waitsEnded; // seconds
        double pollAt;
        bool turn;
    };
    const double period = PageTurns::pollPeriod;
    const std::vector<Case> cases{
        {"never waited (unpaced)", {}, 0, true},
        {"never waited, long after", {}, 1e6, true},
        {"just after a wait", {10}, 10, false},
        {"within the period after a wait", {10}, 10 + period / 2, false},
        {"just past the period after a wait", {10}, 10 + period * 1.01, true},
        {"long after a wait", {10}, 11, true},
        {"the last wait counts", {10, 10.5}, 10.5 + period / 2, false},
    };
    for (const Case& c : cases) {
        PageTurns turns;
        for (const double ended : c.waitsEnded)
            turns.waitEnded(ended);
        EXPECT_EQ(turns.pollTakesTurn(c.pollAt), c.turn) << c.what;
    }
}

} // namespace
