/*
 * Checks durations both ways: a table of strings goes through parseDuration, and a table of
 * seconds through durationText, whose text is then parsed again to show that the two agree.
 */
#include "host/base/Durations.h"

#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <vector>

namespace {

TEST(ParseDuration, TakesUnitsLargestFirstOrPlainSeconds) {
    struct Case {
        std::string text;
        std::optional<double> seconds;
    };
    // An empty optional marks text that must be refused: a smaller unit before a larger (30m1h), a
    // unit twice (1m1m), a bare number after a unit (1h30), or a value past a double's range
    // (1e999s).
    const std::vector<Case> cases{
        {"90s", 90},    {"10m", 600},    {"24h", 86400},
        {"7d", 604800}, {"1h30m", 5400}, {"1d2h3m4s", 93784},
        {"1.5h", 5400}, {"0.25s", 0.25}, {"90", 90},
        {"1e3", 1000},  {"2e1m", 1200},  {"0", 0},
        {"0s", 0},      {"", {}},        {"s", {}},
        {"5", 5},       {"5x", {}},      {"5 s", {}},
        {"-5s", {}},    {"5ms", {}},     {"30m1h", {}},
        {"1m1m", {}},   {"1h30", {}},    {"1H", {}},
        {"+5s", {}},    {"5s ", {}},     {"1e999s", {}},
        {"nan", {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(parseDuration(c.text), c.seconds) << "'" << c.text << "'";
}

// Written in the form that is read, whole units first and none that are naught: what a run
// says it covered can be given back as its --duration.
TEST(DurationText, WritesTheFormItReads) {
    struct Case {
        double seconds;
        const char* text;
    };
    // 59.9996 comes out as 1m, so rounding has to carry into the minutes, while 0.000125 keeps all
    // its digits.
    const std::vector<Case> cases{
        {90, "1m30s"},     {5400, "1h30m"},   {604800, "7d"},          {93784, "1d2h3m4s"},
        {90.5, "1m30.5s"}, {5.005, "5.005s"}, {59.9996, "1m"},         {0, "0s"},
        {-1, "0s"},        {0.5, "0.5s"},     {0.000125, "0.000125s"}, {86400.25, "1d0.25s"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(durationText(c.seconds), c.text) << c.seconds;
        // A negative length is written as 0s and cannot come back; 59.9996 comes back as 60,
        // 0.0004 off and within the tolerance.
        if (c.seconds >= 0) {
            EXPECT_NEAR(*parseDuration(durationText(c.seconds)), c.seconds, 5e-4);
        }
    }
}

} // namespace
