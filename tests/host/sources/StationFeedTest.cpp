#include "host/sources/StationFeed.h"

#include "host/sources/Level.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

// Second `n` of a station's run at 4 samples a second: samples 4n to 4n+3, heard as 10n to
// 10n+3.
StationSecond second(uint64_t n, bool end = false, double start = 100) {
    return {
        .start = start,
        .first = 4 * n,
        .time = start + double(n),
        .samplesPerSecond = 4,
        .samples = {uint8_t(10 * n), uint8_t(10 * n + 1), uint8_t(10 * n + 2), uint8_t(10 * n + 3)},
        .marks = {},
        .rates = {},
        .end = end};
}

// What the run hears, pass by pass, until the station's end or a second still to come.
std::string heard(StationFeed& feed) {
    std::string said;
    for (uint64_t sample = 0;; ++sample) {
        const StationFeed::Heard got = feed.sampleOf(Pass::takingSample(sample));
        if (got.what == StationFeed::Heard::What::Ended) return said + "end";
        if (got.what == StationFeed::Heard::What::Waiting) return said + "waiting";
        said += std::to_string(got.raw) + " ";
    }
}

// The watch starts at the first second heard (the station's second 1), whatever came after it.
TEST(StationFeed, HearsTheSecondsAsTheRunCharts) {
    const std::string inOrder = "10 11 12 13 20 21 22 23 30 31 32 33 end";
    struct Case {
        const char* what;
        std::vector<std::string> payloads; // after the first second
        std::string heard;
    };
    const auto payload = [](const StationSecond& s) { return encodeStationSecond(s); };
    const std::vector<Case> cases{
        {"in order", {payload(second(2)), payload(second(3, true))}, inOrder},
        {"a second the broker lost is the zero level",
         {payload(second(3, true))},
         "10 11 12 13 128 128 128 128 30 31 32 33 end"},
        {"seconds sent again after a reconnection are heard once",
         {payload(second(2)), payload(second(1)), payload(second(2)), payload(second(3, true))},
         inOrder},
        {"another run of the station is passed over",
         {payload(second(2, false, 500)), payload(second(2)), payload(second(3, true, 500)),
          payload(second(3, true))},
         inOrder},
        {"what is not a station's second is passed over",
         {"{}", "not json", payload(second(2)), payload(second(3, true))},
         inOrder},
        {"a second still to come is waited for",
         {payload(second(2))},
         "10 11 12 13 20 21 22 23 waiting"},
    };
    for (const Case& given : cases) {
        StationFeed feed(second(1));
        for (const std::string& text : given.payloads)
            feed.takePayload(text);
        EXPECT_EQ(heard(feed), given.heard) << given.what;
    }
}

// Marks and changes of rate by the station's numbers, due at this run's passes.
TEST(StationFeed, MakesMarksAndChangesOfRateAtTheirPasses) {
    StationSecond first = second(1);
    first.marks = {{5, "valve"}};
    first.rates = {{7, 8}};
    StationFeed feed(first);
    EXPECT_EQ(feed.facts().samplesPerSecond, 4);
    const auto due = [&](Pass pass) {
        EXPECT_EQ(feed.sampleOf(pass).what, StationFeed::Heard::What::Sample);
        InputEvents events;
        feed.eventsDue(pass, events);
        return events;
    };
    const InputEvents atFirst = due(Pass::takingSample(0)), atSecond = due(Pass::takingSample(1));
    EXPECT_TRUE(atFirst.marks.empty() && atFirst.rates.empty());
    EXPECT_EQ(atSecond.marks, std::vector<std::string>{"valve"});
    EXPECT_TRUE(atSecond.rates.empty());
    // Sample 7 is this run's fourth: its rate is set at the pass before it is taken.
    EXPECT_EQ(due(Pass::lastBeforeSample(3)).rates, std::vector<double>{8});
}

} // namespace
