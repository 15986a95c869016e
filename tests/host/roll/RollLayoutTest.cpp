// How rows of pages lay the roll out.
#include "host/roll/RollLayout.h"

#include "support/SlowPaper.h"
#include "support/TwoSegments.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <vector>

namespace {

// Slow paper of `columns` columns, with ink only where `ink` says.
struct MadeRoll : SlowPaper {
    MadeRoll(uint64_t columns, const std::vector<std::pair<uint64_t, int>>& ink)
        : SlowPaper(columns, [&ink](uint64_t column, int row) {
              return std::find(ink.begin(), ink.end(), std::pair{column, row}) != ink.end();
          }) {}
};

TEST(RollLayout, RowsKeepEveryColumnsInkAndFillTheirGaps) {
    // 400 columns, five seconds of slow paper at 200 samples/s; ink at column 37 (0.4575 s),
    // row 10, and at the last column.
    MadeRoll roll(400, {{37, 10}, {399, 72}});
    ASSERT_EQ(rollRowCount(roll.facts, 5), 1u);
    ASSERT_EQ(rollRowCount(roll.facts, 1), 5u);
    RowImage image;
    // Four columns a dot: the one ink pixel survives in its dot.
    ASSERT_TRUE(layOutRow(roll.store, roll.facts, 0, 5, 100, image));
    EXPECT_EQ(image.columns, 400u);
    EXPECT_EQ(image.mostPerDot, 5); // the first dot holds the slot's column too

    std::vector<std::pair<int, int>> inked;
    for (int y = 0; y < rollRows; ++y)
        for (int x = 0; x < image.width; ++x)
            if (image.ink(x, y)) inked.emplace_back(x, y);
    EXPECT_EQ(inked, (std::vector<std::pair<int, int>>{{9, 10}, {99, 72}}));
    EXPECT_EQ(image.paperEnd, 100);
    // Five dots a column: a column's ink holds until the next column's dot.
    ASSERT_TRUE(layOutRow(roll.store, roll.facts, 0, 5, 2000, image));
    for (int x = 180; x < 192; ++x)
        EXPECT_EQ(image.ink(x, 10), x >= 183 && x < 188) << x;
    // The last of five one-second rows ends with the paper: its last column, at 4.9825 s.
    ASSERT_TRUE(layOutRow(roll.store, roll.facts, 4, 1, 200, image));
    EXPECT_EQ(image.paperEnd, 197);
    EXPECT_TRUE(image.ink(196, 72));
}

TEST(RollLayout, EventsOfARowInTimeOrderWithTheirTexts) {
    RollFacts facts = twoSegments();
    facts.run.start = "2026-12-23T15:04:05+01:00";
    facts.run.rateChanges = {{20, 400}};
    facts.run.marks = {{Pass::numbered(30), "valve"}, {Pass::numbered(1), "start"}};
    const std::vector<RowEvent> expected{
        {RowEvent::Kind::Mark, 0, "start 15:04:05"},
        {RowEvent::Kind::Rate, 0.1, "rate 400/s"},
        {RowEvent::Kind::PaperSpeed, 0.1175, "fast paper"}, // pass 33, sample 27, at 400/s
        {RowEvent::Kind::Mark, 0.1225, "valve 15:04:05"},
    };
    const std::vector<RowEvent> events = eventsBetween(facts, 0, 1);
    ASSERT_EQ(events.size(), expected.size());
    for (size_t i = 0; i < events.size(); ++i) {
        EXPECT_EQ(events[i].kind, expected[i].kind) << i;
        EXPECT_NEAR(events[i].seconds, expected[i].seconds, 1e-12) << i;
        EXPECT_EQ(events[i].text, expected[i].text) << i;
    }
    EXPECT_EQ(eventsBetween(facts, 0.11, 0.12).size(), 1u);
}

TEST(RollLayout, TimesAsThePagesWriteThem) {
    EXPECT_EQ(elapsedText(0), "+0:00:00");
    EXPECT_EQ(elapsedText(61.5), "+0:01:01.5");
    EXPECT_EQ(elapsedText(90061), "+25:01:01");
    EXPECT_EQ(elapsedText(-3), "+0:00:00");
    RollFacts facts;
    facts.run.start = "2026-12-31T23:59:30-05:30";
    EXPECT_EQ(wallClockText(facts, 45.9, false), "00:00:15");
    EXPECT_EQ(wallClockText(facts, 45, true), "2027-01-01 00:00:15 -05:30");
    for (const char* start : {"", "2026-12-23 15:04:05+01:00", "2026-13-23T15:04:05+01:00",
                              "2026-12-23T15:04:05Z", "2026-12-23T15:04:05+01:0x"}) {
        facts.run.start = start;
        EXPECT_EQ(wallClockText(facts, 0, false), "") << start;
    }
}

} // namespace
