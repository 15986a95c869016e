// How the page cuts the roll into parts for its downloads, and what it says about them.
#include "host/web/PageRoll.h"

#include <gtest/gtest.h>
#include <vector>

namespace {

// The summaries expected below give this as 16000 columns; a change to the constant changes their
// texts and times as well.
constexpr uint64_t part = rollPartColumns;

// Part boundaries are fixed multiples of the part size counted from column 0, not from the oldest
// column kept. A part therefore keeps its number and its end when older paper is dropped.
TEST(PageRoll, PartsAreCutFromTheStartOfTheRun) {
    struct Case {
        uint64_t columns, firstKept;
        std::vector<RollPart> parts;
    };
    // Each part is its number, first column and column count. With columns kept from 16500, part 1
    // is gone and part 2 runs from 16500 for 15500 columns, still ending at 32000. When the first
    // kept column equals the total, the list is empty.
    const std::vector<Case> cases{
        {0, 0, {}},
        {1, 0, {{1, 0, 1}}},
        {part, 0, {{1, 0, part}}},
        {part + 1, 0, {{1, 0, part}, {2, part, 1}}},
        {3 * part + 17, 0, {{1, 0, part}, {2, part, part}, {3, 2 * part, part}, {4, 3 * part, 17}}},
        // Older paper given up: the part it ends in holds what is kept of it.
        {4 * part,
         part + 500,
         {{2, part + 500, part - 500}, {3, 2 * part, part}, {4, 3 * part, part}}},
        {4 * part, 2 * part, {{3, 2 * part, part}, {4, 3 * part, part}}},
        {4 * part, 4 * part, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.columns << " columns from " << c.firstKept);
        EXPECT_EQ(rollParts(c.columns, c.firstKept), c.parts);
        // Each part is found again by its number, and 0 is the newest.
        for (const RollPart& p : c.parts)
            EXPECT_EQ(rollPart(p.number, c.columns, c.firstKept), p);
        if (!c.parts.empty()) {
            // Number 0 asks for the newest part, which is why real parts are numbered from 1.
            EXPECT_EQ(rollPart(0, c.columns, c.firstKept), c.parts.back());
        }
    }
}

TEST(PageRoll, PartsNotThereAreNothing) {
    struct Case {
        uint64_t number, columns, firstKept;
    };
    // The limits are exact: part 3 would begin at column 32000, where a roll of two parts ends,
    // and part 1 is gone once the first kept column is 16000. The largest number must give nothing
    // too, although its columns overflow 64 bits.
    const std::vector<Case> cases{
        {0, 0, 0},                // no paper yet
        {1, 0, 0},                //
        {3, 2 * part, 0},         // not yet
        {1, 4 * part, part},      // given up
        {0, 4 * part, 4 * part},  // nothing kept
        {UINT64_MAX, 4 * part, 0} // no number's part
    };
    for (const Case& c : cases)
        EXPECT_EQ(rollPart(c.number, c.columns, c.firstKept), std::nullopt)
            << "part " << c.number << " of " << c.columns << " from " << c.firstKept;
}

// A roll on slow paper from the first advance, at 200 samples a second: two columns every five
// samples, a second every 80 columns.
RollFacts slowRoll(uint64_t columns) {
    RollFacts facts;
    facts.columns = columns;
    facts.segments = {{0, Pass::numbered(6), 2}};
    facts.run.samplesPerSecond = 200;
    facts.run.start = "2026-12-23T15:04:05+01:00";
    return facts;
}

TEST(PageRoll, SaysHowLongTheRollIsAndWhatADownloadHolds) {
    struct Case {
        uint64_t columns, firstKept;
        const char* summary;
    };
    // Times are columns divided by 80: 1200 gives 15 seconds and 16000 gives 3:20. Parts are
    // mentioned only when the kept paper exceeds one part, so exactly 16000 columns still count as
    // all of it. In the 30-hour case 8640000 - 1728000 = 6912000 columns are kept, and the times
    // start at the sixth hour.
    const std::vector<Case> cases{
        {0, 0, "Roll: no paper has left the writing strip yet."},
        {1200, 0, "Roll: 1200 columns: +0:00:00 to +0:00:15; Download roll saves all of it."},
        {part, 0, "Roll: 16000 columns: +0:00:00 to +0:03:20; Download roll saves all of it."},
        {80 * 60 * 20, 0,
         "Roll: 96000 columns: +0:00:00 to +0:20:00, in parts of 16000 columns (the widest image "
         "common readers open); Download roll saves the part chosen."},
        {80 * 3600 * 30, 80 * 3600 * 6,
         "Roll: 8640000 columns, of which the page keeps the newest 6912000 (it gives up older "
         "paper to bound its memory): +6:00:00 to +30:00:00, in parts of 16000 columns (the "
         "widest image common readers open); Download roll saves the part chosen."},
        {1200, 1200, "Roll: none of its paper is kept."},
    };
    for (const Case& c : cases)
        EXPECT_EQ(rollSummary(slowRoll(c.columns), c.firstKept), c.summary) << c.columns;
}

TEST(PageRoll, PartsAreListedByTheirTimes) {
    const RollFacts facts = slowRoll(96000);
    EXPECT_EQ(rollPartLabel(facts, {1, 0, part}, false), "part 1: +0:00:00 to +0:03:20");
    // The words "the newest" come from the flag alone; this roll of 96000 columns has later parts
    // than 3.
    EXPECT_EQ(rollPartLabel(facts, {3, 2 * part, part}, true),
              "part 3, the newest: +0:06:40 to +0:10:00");
    // The label starts at the paper that is left: column 16800 / 80 is 210 seconds, or 3:30, not
    // the 3:20 at which part 2 would normally begin.
    EXPECT_EQ(rollPartLabel(facts, {2, part + 800, part - 800}, false),
              "part 2: +0:03:30 to +0:06:40");
}

TEST(PageRoll, DownloadsAreNamedAfterTheRunsStart) {
    struct Case {
        const char* start;
        uint64_t number;
        const char* name;
    };
    // Date and time are copied as written, without conversion by the offset. The number is padded
    // to three digits and grows beyond them. A start that is not in the full form is left out
    // altogether, so nothing of it, such as "../", can reach the file name.
    const std::vector<Case> cases{
        {"2026-12-23T15:04:05+01:00", 3, "chartrec-roll-20261223-150405-003.png"},
        {"2026-01-02T00:00:59-09:30", 1, "chartrec-roll-20260102-000059-001.png"},
        {"2026-12-23T15:04:05+01:00", 1234, "chartrec-roll-20261223-150405-1234.png"},
        {"", 2, "chartrec-roll-002.png"},
        {"2026-12-23 15:04:05", 2, "chartrec-roll-002.png"},
        {"../../2026-12-23T15:04", 2, "chartrec-roll-002.png"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(rollPartFileName(c.start, c.number), c.name) << c.start;
    // The sample log's, after the same start.
    EXPECT_EQ(runFileName("log", "2026-12-23T15:04:05+01:00", ".csv"),
              "chartrec-log-20261223-150405.csv");
    // The log has no part number, so without a start only the kind of file remains in the name.
    EXPECT_EQ(runFileName("log", "", ".wav"), "chartrec-log.wav");
}

} // namespace
