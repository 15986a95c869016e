// When the day's pages fall due, by the paper's clock: on the multiples of the interval from each
// UTC midnight, and the day closed once the paper has passed its end.
#include "host/roll/DaySchedule.h"

#include <gtest/gtest.h>
#include <vector>

namespace {

constexpr int64_t christmas = 1798156800; // 2026-12-25T00:00:00Z

TEST(DaySchedule, DrawsOnTheIntervalsAndClosesEachDayOnce) {
    struct Step {
        double at; // seconds from christmas's midnight
        DaySchedule::Due due;
    };
    const auto day = [](int n) { return christmas + n * 86400; };
    const std::vector<Step> steps{
        {-700, {}},                           // the first paper, 23:48:20 the day before
        {-600, {.update = day(-1)}},          // 23:50
        {-599, {}},                           // once an interval
        {-1, {.update = day(-1)}},            // 23:59:59, past 23:55
        {0, {.close = day(-1)}},              // midnight: the day before is over
        {299.9, {}},                          // the new day's first drawing at 00:05
        {300, {.update = day(0)}},            //
        {1000, {.update = day(0)}},           // late paper: drawn once, then on the multiples
        {1199, {}},                           // 00:19:59
        {1200, {.update = day(0)}},           // 00:20
        {3 * 86400.0 + 5, {.close = day(0)}}, // the station was off two days: they have no page
        {3 * 86400.0 + 300, {.update = day(3)}},
    };
    DaySchedule schedule(300);
    EXPECT_FALSE(schedule.currentDay());
    for (const Step& step : steps) {
        SCOPED_TRACE(step.at);
        EXPECT_EQ(schedule.reached(double(christmas) + step.at), step.due);
    }
    EXPECT_EQ(schedule.currentDay(), day(3));
}

} // namespace
