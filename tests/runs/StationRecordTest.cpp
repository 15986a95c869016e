// The record in segments, end to end: cut at the wall clock's boundaries with every sample once,
// continued after a kill in files of its own, and miniSEED read back by the field's own tool.
#include "host/base/Durations.h"
#include "support/Processes.h"
#include "support/RecordFiles.h"

#include <chrono>
#include <cmath>
#include <csignal>
#include <gtest/gtest.h>
#include <iomanip>
#include <map>
#include <thread>

namespace {

const std::string varn = std::string(VARN_PROGRAM) + " --video headless ";

// Days of an emulated run in segments, against one log of the same run: every file begins at a
// boundary (the first, at the start), holds the samples up to the next, and carries its own
// start, its first sample's UTC time and the marks of its samples.
TEST(StationRecord, SegmentsAreCutAtTheBoundariesWithEverySampleOnce) {
    struct Case {
        const char* format;
        const char* segment;
        double segmentSeconds;
        const char* duration;
        double rate;
    };
    for (const Case& run : {Case{"csv", "1h", 3600, "50h", 5}, Case{"wav", "10m", 600, "3h", 20},
                            Case{"wav", "1d", 86400, "3d", 2}}) {
        SCOPED_TRACE(run.format + std::string(" ") + run.segment);
        ScratchFolder scratch;
        const auto result = runCommand(
            varn + "--input noise:0.7 --rate " + std::to_string(run.rate) + " --duration " +
                run.duration + " --marks '30000:near 100000:later' --record '" +
                (scratch / "one.csv").string() + "' --record-dir '" + (scratch / "d").string() +
                "' --segment " + run.segment + " --record-format " + run.format,
            scratch);
        ASSERT_EQ(result.exitCode, 0) << result.err;
        const RecordedSegment whole = readCsvSegment(scratch / "one.csv");
        const auto start = parseIsoTime(whole.facts.start);
        ASSERT_TRUE(start);
        std::vector<uint8_t> joined;
        std::map<std::string, uint64_t> marks; // text: the sample it came after
        const auto files = recordFiles(scratch / "d");
        ASSERT_GE(files.size(), 3u);
        for (size_t i = 0; i < files.size(); ++i) {
            const RecordedSegment segment = std::string(run.format) == "csv"
                                                ? readCsvSegment(files[i])
                                                : readWavSegment(files[i]);
            SCOPED_TRACE(files[i].string());
            const int64_t begins = i == 0 ? start->epochSeconds : segment.namedUtc;
            EXPECT_EQ(segment.namedUtc, begins);
            if (i > 0) {
                EXPECT_EQ(std::fmod(double(begins), run.segmentSeconds), 0);
            }
            // In its day's folder.
            EXPECT_EQ(
                files[i].parent_path().string().substr(files[i].parent_path().string().size() - 10),
                files[i].filename().string().substr(0, 4) + "/" +
                    files[i].filename().string().substr(4, 2) + "/" +
                    files[i].filename().string().substr(6, 2));
            EXPECT_EQ(parseIsoTime(segment.facts.start)->epochSeconds, begins);
            ASSERT_FALSE(segment.facts.utcTimes.empty());
            EXPECT_EQ(segment.facts.utcTimes.list().front(), (TimeAnchor{0, double(begins)}));
            if (i + 1 < files.size()) {
                EXPECT_EQ(double(segment.raw.size()),
                          (double(namedTime(files[i + 1].filename().string())) - double(begins)) *
                              run.rate);
            }
            for (const RunMark& mark : segment.facts.marks)
                marks[mark.text] = joined.size() + mark.pass.sampleIndex();
            joined.insert(joined.end(), segment.raw.begin(), segment.raw.end());
        }
        EXPECT_TRUE(joined == whole.raw)
            << joined.size() << " samples against " << whole.raw.size();
        EXPECT_EQ(marks, (std::map<std::string, uint64_t>{{"near", 29999}, {"later", 99999}}));
    }
}

// A station killed mid-segment and started again: the killed run's file stays as it was, the
// new run's files start at their own time beside it, and the folder replays as one run with
// the gap marked.
TEST(StationRecord, ARestartAfterAKillContinuesInNewFiles) {
    ScratchFolder scratch;
    const std::string station = varn + "--input sine:1 --rate max --record-dir '" +
                                (scratch / "d").string() + "' --segment 1d --marks '1000:before'";
    killedOnceMarked(station, scratch / "d");
    const auto killed = recordFiles(scratch / "d");
    ASSERT_EQ(killed.size(), 1u);
    const std::string before = readWholeFile(killed[0]);
    EXPECT_TRUE(checkWav(before).consistent);
    std::this_thread::sleep_for(std::chrono::milliseconds(2500));
    const auto restarted = runCommand(station + " --duration 1s", scratch);
    ASSERT_EQ(restarted.exitCode, 0) << restarted.err;
    const auto files = recordFiles(scratch / "d");
    ASSERT_GE(files.size(), 2u);
    EXPECT_EQ(files[0], killed[0]);
    EXPECT_EQ(readWholeFile(files[0]), before);
    const RecordedSegment first = readWavSegment(files[0]), next = readWavSegment(files[1]);
    EXPECT_GT(next.namedUtc, first.namedUtc + 2);
    EXPECT_EQ(first.facts.marks.size(), 1u);
    EXPECT_EQ(next.facts.marks.size(), 1u);
    // The replay: both parts, the gap between them marked with its length (as WAV: unpaced, the
    // parts hold tens of millions of samples, which as CSV rows would be most of a gigabyte).
    const auto replay = runCommand(varn + "--input file:'" + (scratch / "d").string() +
                                       "/' --record '" + (scratch / "back.wav").string() + "'",
                                   scratch);
    ASSERT_EQ(replay.exitCode, 0) << replay.err;
    const RecordedSegment back = readWavSegment(scratch / "back.wav");
    size_t recorded = 0;
    for (const auto& file : files)
        recorded += readWavSegment(file).raw.size();
    EXPECT_EQ(back.raw.size(), recorded);
    std::vector<std::string> texts;
    for (const RunMark& mark : back.facts.marks)
        texts.push_back(mark.text);
    ASSERT_EQ(texts.size(), 3u) << ::testing::PrintToString(texts);
    EXPECT_EQ(texts[0], "before");
    EXPECT_EQ(back.facts.marks[1].pass.sampleIndex() + 1, first.raw.size());
    // Killed, then 2.5 s before the restart's first sample, and its start.
    ASSERT_EQ(texts[1].rfind("gap ", 0), 0u) << texts[1];
    const auto gap = parseDuration(texts[1].substr(4));
    ASSERT_TRUE(gap) << texts[1];
    EXPECT_GT(*gap, 2.4);
    EXPECT_LT(*gap, 10);
    EXPECT_EQ(texts[2], "before");
}

// SAC's alphanumeric form, as mseed2sac writes it: the header's floats and integers, then the
// samples.
struct SacTrace {
    double delta = 0, begin = 0;
    int64_t startUtc = 0, milliseconds = 0; // the reference time, nz fields
    std::vector<double> samples;
};

SacTrace readAlphaSac(const std::filesystem::path& path) {
    std::istringstream in(readWholeFile(path));
    SacTrace trace;
    std::vector<double> floats(70);
    for (double& value : floats)
        in >> value;
    std::vector<long> ints(40);
    for (long& value : ints)
        in >> value;
    std::string line;
    std::getline(in, line);
    for (int i = 0; i < 8; ++i)
        std::getline(in, line);
    trace.delta = floats[0];
    trace.begin = floats[5];
    std::tm fields{};
    fields.tm_year = int(ints[0]) - 1900;
    fields.tm_mday = int(ints[1]); // the day of the year, as mktime takes days past the month
    fields.tm_hour = int(ints[2]);
    fields.tm_min = int(ints[3]);
    fields.tm_sec = int(ints[4]);
    trace.startUtc = int64_t(timegm(&fields));
    trace.milliseconds = ints[5];
    trace.samples.resize(size_t(ints[9]));
    for (double& value : trace.samples)
        in >> value;
    return trace;
}

// miniSEED segments read back by mseed2sac: the same samples as the run's own log, each file's
// first at its start (the boundary, after the first), at the rate, with the station's codes.
TEST(StationRecord, MiniSeedReadsBackWithTheSameSamplesAndTimes) {
    ScratchFolder scratch;
    const auto result = runCommand(
        varn + "--input noise:0.9 --rate 20 --duration 2h10m --record '" +
            (scratch / "one.csv").string() + "' --record-dir '" + (scratch / "d").string() +
            "' --segment 1h --record-format mseed --station XX.TEST.00.BHZ",
        scratch);
    ASSERT_EQ(result.exitCode, 0) << result.err;
    const RecordedSegment whole = readCsvSegment(scratch / "one.csv");
    const int64_t start = parseIsoTime(whole.facts.start)->epochSeconds;
    std::vector<double> joined;
    const auto files = recordFiles(scratch / "d");
    ASSERT_GE(files.size(), 3u); // four when the run starts late in its hour
    for (size_t i = 0; i < files.size(); ++i) {
        SCOPED_TRACE(files[i].string());
        const auto sac = scratch / ("part" + std::to_string(i));
        std::filesystem::create_directory(sac);
        const auto converted = runCommand(
            "cd '" + sac.string() + "' && mseed2sac -f 1 '" + files[i].string() + "'", scratch);
        ASSERT_EQ(converted.exitCode, 0) << converted.err;
        const auto written = recordFiles(sac);
        ASSERT_EQ(written.size(), 1u);
        EXPECT_EQ(written[0].filename().string().substr(0, 17), "XX.TEST.00.BHZ.D.");
        const SacTrace trace = readAlphaSac(written[0]);
        EXPECT_NEAR(trace.delta, 0.05, 1e-9);
        const int64_t begins = i == 0 ? start : namedTime(files[i].filename().string());
        EXPECT_EQ(trace.startUtc, begins);
        EXPECT_EQ(trace.milliseconds, 0);
        EXPECT_EQ(trace.begin, 0);
        if (i > 0) {
            EXPECT_EQ(begins % 3600, 0);
        }
        joined.insert(joined.end(), trace.samples.begin(), trace.samples.end());
    }
    ASSERT_EQ(joined.size(), whole.raw.size());
    EXPECT_TRUE(std::equal(joined.begin(), joined.end(), whole.raw.begin()));
}

} // namespace
