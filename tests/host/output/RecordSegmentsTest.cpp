/*
 * Tests a record written as a series of files, cut at even steps of the clock and filed in folders
 * by year, month and day. The tests open a record at a chosen UTC time, feed it numbered samples,
 * finish it, and read the files back. They look at how files are named, at a second run that
 * starts in the same second, and at which file gets an event that falls on a cut.
 */
#include "host/output/RecordSegments.h"

#include "support/RecordFiles.h"

#include <gtest/gtest.h>

namespace {

constexpr double noon = 1798200000; // 2026-12-25T12:00:00Z

// Ten-minute CSV segments in a folder that is not made beforehand. Noon is a whole multiple of 600
// seconds, so cuts fall at 12:00, 12:10 and so on.
SegmentedRecord csvPlan(const ScratchFolder& scratch) {
    SegmentedRecord plan;
    plan.folder = (scratch / "d").string();
    plan.segmentSeconds = 600;
    plan.format = RecordFormat::Csv;
    return plan;
}

// Fed as a run in emulated time feeds it: `count` samples at `rate` from sample `first`.
void feed(RecordSegments& log, uint64_t first, uint64_t count, double rate) {
    // Times count from sample 0 even when feeding starts later, and the byte is the sample number
    // modulo 256.
    for (uint64_t sample = first; sample < first + count; ++sample)
        log.add(sample, double(sample) / rate, uint8_t(sample));
}

TEST(RecordSegments, NamesEachFileByItsBoundaryInItsDaysFolder) {
    // 754 seconds past noon is 12:12:34, and the name keeps the seconds. Twelve hours past noon is
    // midnight, which belongs to the next day's folder, and the number 3 becomes a suffix.
    EXPECT_EQ(segmentPath("r", std::time_t(noon) + 754, RecordFormat::Wav),
              "r/2026/12/25/20261225T121234Z.wav");
    EXPECT_EQ(segmentPath("r", std::time_t(noon) + 12 * 3600, RecordFormat::Mseed, 3),
              "r/2026/12/26/20261226T000000Z-3.mseed");
}

// A run started again within the same second never writes over the file before it.
TEST(RecordSegments, ANameTakenIsNeverWrittenOver) {
    ScratchFolder scratch;
    std::string error;
    auto first = RecordSegments::open(csvPlan(scratch), 10, noon, LogTimes::Emulated, false, error);
    ASSERT_TRUE(first) << error;
    // Fifty samples at 10 a second last 5 seconds, far from the next cut, so one file is expected.
    feed(*first, 0, 50, 10);
    ASSERT_TRUE(first->finish(error)) << error;
    const auto kept = recordFiles(scratch / "d");
    ASSERT_EQ(kept.size(), 1u);
    const std::string before = readWholeFile(kept[0]);
    auto again = RecordSegments::open(csvPlan(scratch), 10, noon, LogTimes::Emulated, false, error);
    ASSERT_TRUE(again) << error;
    feed(*again, 0, 20, 10);
    ASSERT_TRUE(again->finish(error)) << error;
    const auto files = recordFiles(scratch / "d");
    ASSERT_EQ(files.size(), 2u);
    // The older file comes second in the list because '-' sorts before '.'.
    EXPECT_EQ(files[1].filename(), "20261225T120000Z.csv");
    EXPECT_EQ(files[0].filename(), "20261225T120000Z-2.csv");
    EXPECT_EQ(readWholeFile(kept[0]), before);
    EXPECT_EQ(readCsvSegment(files[0]).raw.size(), 20u);
}

// A change of rate and a mark in a cut's last pass stay with the samples they belong to.
TEST(RecordSegments, ARateChangeAndAMarkAtACutGoWithTheirSamples) {
    ScratchFolder scratch;
    std::string error;
    // The run starts 590 seconds into a segment, so the first cut comes 10 seconds, or 100
    // samples, later.
    auto log =
        RecordSegments::open(csvPlan(scratch), 10, noon + 590, LogTimes::Emulated, false, error);
    ASSERT_TRUE(log) << error;
    feed(*log, 0, 100, 10); // 10 s: to the boundary at 12:10
    // By now the samples have filled the time up to the cut, yet the mark belongs to sample 99 and
    // so to the first file.
    ASSERT_TRUE(log->marked(Pass::takingSample(99), "last"));
    log->rateChanged(100, 20);
    for (uint64_t sample = 100; sample < 140; ++sample)
        log->add(sample, 10 + double(sample - 100) / 20, uint8_t(sample));
    ASSERT_TRUE(log->finish(error)) << error;
    const auto files = recordFiles(scratch / "d");
    ASSERT_EQ(files.size(), 2u);
    const RecordedSegment before = readCsvSegment(files[0]), after = readCsvSegment(files[1]);
    EXPECT_EQ(before.raw.size(), 100u);
    ASSERT_EQ(before.facts.marks.size(), 1u);
    EXPECT_EQ(before.facts.marks[0].pass.sampleIndex(), 99u);
    EXPECT_EQ(after.raw.size(), 40u);
    // The change falls on the first sample of the second file, so it becomes that file's own rate
    // and is not listed as a change.
    EXPECT_EQ(after.facts.samplesPerSecond, 20);
    EXPECT_TRUE(after.facts.rateChanges.empty());
    EXPECT_EQ(after.namedUtc, int64_t(noon) + 600);
}

} // namespace
