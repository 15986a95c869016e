/*
 * Tests the logs of a run's samples, as CSV or WAV, mostly by writing one and reading the file
 * back. A log is opened with a rate and a start time, takes samples mixed with marks, changes of
 * rate and time anchors, and is then finished. With emulated time the seconds given with each
 * sample count, while with the wall clock the anchors set the times and the given seconds are
 * ignored. Other tests cover the limited room for WAV metadata, a log that is never finished, and
 * a disk with no space.
 */
#include "host/output/SampleLog.h"

#include "host/base/LogReading.h"
#include "host/base/RunFacts.h"
#include "host/sources/AudioFileInput.h"
#include "host/sources/Level.h"
#include "platform/Machine.h"
#include "support/AnalogInputs.h"
#include "support/LogFiles.h"
#include "support/Programs.h"

#include <algorithm>
#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <span>
#include <string>
#include <utility>
#include <vector>

namespace {

TEST(SampleLog, WavLogsReplayAsTheSameBytes) {
    ScratchFolder scratch;
    const std::string path = (scratch / "log.wav").string();
    std::string error;
    std::vector<uint8_t> bytes;
    {
        // The block closes the log before the file is opened as audio.
        auto log = openSampleLog(path, 200, 0, LogTimes::Emulated, error);
        ASSERT_TRUE(log) << error;
        // An odd number of one-byte samples, which a WAV file pads to an even length; the padding
        // must not replay as a sample.
        for (int i = 0; i < 1001; ++i) {
            bytes.push_back(uint8_t(i * 37));
            log->add(uint64_t(i), i / 200.0, bytes.back());
        }
        ASSERT_TRUE(log->finish(error)) << error;
    }
    // The flag says what happens after the last sample: false goes on at the zero level, true
    // halts the machine by throwing.
    auto replay = openAudioFile(path, false, error);
    ASSERT_TRUE(replay) << error;
    EXPECT_EQ(convertAll(*replay->input, 1001, 200), bytes);
    EXPECT_EQ(replay->input->convert(1001 / 200.0), zeroLevel); // after the end: the zero level
    auto stopping = openAudioFile(path, true, error);
    EXPECT_THROW(stopping->input->convert(1001 / 200.0), MachineHalt);
}

// Runs of samples of any length, one longer than a single append takes too, make the file that
// the same samples added one at a time make.
TEST(SampleLog, RunsOfSamplesWriteWhatOneAtATimeWrites) {
    ScratchFolder scratch;
    std::string error;
    // The length is a multiple of neither 256 nor 9000, so those runs end in a shorter one, of 33
    // and of 2001 samples.
    std::vector<uint8_t> raws(20'001);
    std::vector<double> seconds(raws.size());
    for (size_t i = 0; i < raws.size(); ++i)
        raws[i] = uint8_t(i * 37), seconds[i] = double(i) / 200;
    // Writes the same samples in runs of the given length and returns the file's bytes. A length
    // of 1 goes through add and sets the standard that addRun has to match.
    const auto write = [&](const std::string& name, size_t run) {
        const std::string path = (scratch / name).string();
        auto log = openSampleLog(path, 200, 0, LogTimes::Emulated, error);
        EXPECT_TRUE(log) << error;
        for (size_t at = 0; at < raws.size(); at += run) {
            // The last run is cut to what is left, so that it does not reach past the end of the
            // vectors.
            const size_t count = std::min(run, raws.size() - at);
            if (run == 1)
                log->add(at, seconds[at], raws[at]);
            else
                log->addRun(at, std::span(seconds).subspan(at, count),
                            std::span(raws).subspan(at, count));
        }
        EXPECT_TRUE(log->finish(error)) << error;
        return readWholeFile(path);
    };
    for (const char* kind : {".wav", ".csv"}) {
        const std::string oneByOne = write(std::string("one") + kind, 1);
        for (const size_t run : {size_t(3), size_t(256), size_t(9000)})
            EXPECT_EQ(write("run" + std::to_string(run) + kind, run), oneByOne)
                << kind << " in runs of " << run;
    }
}

TEST(SampleLog, CsvRowsHoldSampleTimeAndByte) {
    ScratchFolder scratch;
    const std::string path = (scratch / "log.csv").string();
    std::string error;
    auto log = openSampleLog(path, 200, 0, LogTimes::Emulated, error);
    ASSERT_TRUE(log) << error;
    log->add(0, 0.0, 128);
    log->add(1, 0.005, 255);
    // Told between samples 1 and 2, so its line must stand between their rows.
    log->rateChanged(2, 12.5);
    log->add(2, 0.01, 0);
    ASSERT_TRUE(log->finish(error));
    const std::string text = readWholeFile(path);
    const std::string rows = "sample,seconds,raw\n0,0,128\n1,0.005,255\n"
                             "# rate 12.5 from sample 2\n2,0.01,0\n";
    ASSERT_GE(text.size(), rows.size());
    // Compared from the end of the file, which leaves the header's other lines out of it.
    EXPECT_EQ(text.substr(text.size() - rows.size()), rows);
    EXPECT_EQ(text.substr(0, 40), "# chartrec sample log\n# start 1970-01-01");
}

TEST(SampleLog, CsvRowsTimedByTheWallClockWaitForTheirAnchors) {
    struct Case {
        const char* name;
        std::function<void(SampleLog&)> steps;
        std::string rows; // after the header
    };
    // The rate is 200 in each case, and the 99 seconds given with each sample are a decoy that
    // must not show up in a row.
    const std::vector<Case> cases{
        {"between anchors, a mark and a change of rate among them, the last rows at the mean rate",
         [](SampleLog& log) {
             log.add(0, 99, 10);
             // Sample 0 is at 0.5 and sample 2 at 0.7, so sample 1, halfway between, gets 0.6. Two
             // samples in 0.2 seconds is a measured rate of 10 a second, which puts samples 3 and
             // 4 at 0.8 and 0.9. The change to 400 is written down but does not affect these
             // times.
             log.timeAnchored({0, 0.5});
             log.add(1, 99, 11);
             log.marked(Pass::takingSample(1), "m");
             log.add(2, 99, 12);
             log.rateChanged(3, 400);
             log.timeAnchored({2, 0.7});
             log.add(3, 99, 13);
             log.add(4, 99, 14);
         },
         "0,0.5,10\n1,0.6,11\n# mark 1 m\n2,0.7,12\n# rate 400 from sample 3\n3,0.8,13\n"
         "4,0.9,14\n# rate 10 measured\n"},
        {"rows before the first anchor at the nominal rate; an anchor past the last sample, and "
         "one that would go back in time",
         [](SampleLog& log) {
             log.add(0, 99, 10);
             log.add(1, 99, 11);
             // The anchor arrives before its sample does. Samples 0 and 1 are counted back from it
             // at the nominal 200 a second: 0.25 less 2/200 is 0.24, and less 1/200 is 0.245.
             log.timeAnchored({2, 0.25});
             // Earlier than the anchor before it, so it is dropped; times in a log must not run
             // backwards.
             log.timeAnchored({3, 0.125});
             log.add(2, 99, 12);
             // Past the last sample, but it still counts for the measured rate: from sample 2 at
             // 0.25 to sample 4 at 0.75 is 2 samples in half a second, or 4 a second.
             log.timeAnchored({4, 0.75});
         },
         "0,0.24,10\n1,0.245,11\n2,0.25,12\n# rate 4 measured\n"},
        {"stopped before any anchor: at the nominal rate from the start",
         [](SampleLog& log) {
             // With no anchor there is nothing to measure, so the rows step by 1/200 and no
             // measured rate follows them.
             log.add(0, 99, 10);
             log.add(1, 99, 11);
         },
         "0,0,10\n1,0.005,11\n"},
    };
    for (const Case& c : cases) {
        ScratchFolder scratch;
        const std::string path = (scratch / "log.csv").string();
        std::string error;
        auto log = openSampleLog(path, 200, 0, LogTimes::WallClock, error);
        ASSERT_TRUE(log) << error;
        c.steps(*log);
        ASSERT_TRUE(log->finish(error)) << error;
        const std::string text = readWholeFile(path);
        const std::string header =
            "# rate max: unpaced, the seconds by the wall clock since the start\n"
            "sample,seconds,raw\n";
        ASSERT_NE(text.find(header), std::string::npos) << c.name << '\n' << text;
        // What follows the column names must be exactly the case's rows, with nothing after them.
        EXPECT_EQ(text.substr(text.find(header) + header.size()), c.rows) << c.name;
    }
}

// A WAV log timed by the wall clock, read as a kill would leave it (between two write-throughs, a
// second apart at most): the samples its full buffers put in the file are timed by the anchors
// the run had by then, not by the mean rate since the start. A slow start, then ten times the
// pace; the truth is each anchor the run gave.
TEST(SampleLog, AKilledWallClockWavTimesItsLastSamplesByTheirAnchors) {
    ScratchFolder scratch;
    const std::string path = (scratch / "killed.wav").string();
    std::string error;
    auto log = openSampleLog(path, 200, 0, LogTimes::WallClock, error);
    ASSERT_TRUE(log) << error;
    // The slow part lasts 1 second and the fast part 0.9, so the run ends within a second of its
    // write-through.
    constexpr uint64_t slowSamples = 100'000, fastSamples = 900'000, poll = 4096;
    // The true time of a sample: sample 600,000 is at 1.5 seconds. Going on at the slow pace would
    // put it at 6, the kind of error this test is there to catch.
    const auto truth = [&](uint64_t sample) {
        return sample <= slowSamples ? double(sample) / 1e5
                                     : 1.0 + double(sample - slowSamples) / 1e6;
    };
    uint64_t sample = 0;
    for (; sample < slowSamples + fastSamples; ++sample) {
        log->add(sample, 0, uint8_t(sample));
        // An anchor every 4096 samples, as a run polling its clock would give. The 0 passed to add
        // plays no part in the times.
        if (sample % poll == 0) log->timeAnchored({sample, truth(sample)});
        // The one write-through, right where the pace changes. Samples after it reach the file
        // just by filling the log's buffers.
        if (sample == slowSamples) log->writeThrough();
    }
    // The log is still open and has not been finished, so the file is as a kill would leave it.
    std::optional<ReadLog> read = readWavLog(readWholeFile(path), error);
    ASSERT_TRUE(read) << error;
    // Over half of the fast samples must be in the file, or the check below would say little about
    // the time after the write-through.
    ASSERT_GT(read->count, slowSamples + fastSamples / 2);
    const uint64_t last = read->count - 1;
    // The error allowed is one poll at the fast pace, about 4.1 milliseconds.
    EXPECT_NEAR(runSecondsAtSample(read->facts, last), truth(last), double(poll) / 1e6)
        << last << " of " << sample << " samples in the file";
    // The log has to live until the file has been read, since closing it earlier could complete
    // the file.
    log.reset();
}

// Time anchors in a WAV log's metadata give way to the marks, the first and the last kept.
TEST(SampleLog, WavMarksKeepTheirRoomBesideTheTimes) {
    ScratchFolder scratch;
    // Fills a log with 4000 anchors and then with marks until one is refused. Returns the number
    // of marks taken and the file opened again.
    const auto marksTaken = [&](const std::string& name, LogTimes times) {
        const std::string path = (scratch / name).string();
        std::string error;
        auto log = openSampleLog(path, 200, 0, times, error);
        EXPECT_TRUE(log) << error;
        // Stalls at every other poll: no anchor can be given up for the tolerance.
        for (uint64_t poll = 0; poll < 4000; ++poll) {
            log->add(poll, 0, 128);
            // The steps between anchors alternate between 0.15 and 0.05 seconds.
            log->timeAnchored({poll, double(poll) * 0.1 + double(poll % 2) * 0.05});
        }
        log->writeThrough();
        int marks = 0;
        // A mark returns false once the log has no room for it, which ends the loop.
        while (log->marked(Pass::takingSample(uint64_t(marks)), "mark-" + std::to_string(marks)))
            ++marks;
        EXPECT_TRUE(log->finish(error)) << error;
        EXPECT_TRUE(checkWav(readWholeFile(path)).consistent) << name;
        return std::pair{marks, openAudioFile(path, false, error)};
    };
    const auto [paced, pacedFile] = marksTaken("paced.wav", LogTimes::Emulated);
    const auto [timed, timedFile] = marksTaken("timed.wav", LogTimes::WallClock);
    EXPECT_GT(paced, 200);
    // The log with anchors may hold at most one mark fewer than the log without them, so the
    // anchors must have given up nearly all their room.
    EXPECT_GE(timed, paced - 1);
    ASSERT_TRUE(timedFile && timedFile->recorded) << (timedFile ? "no metadata" : "not opened");
    const auto& anchors = timedFile->recorded->times.list();
    ASSERT_GE(anchors.size(), 2u);
    EXPECT_EQ(anchors.front(), (TimeAnchor{0, 0}));
    EXPECT_EQ(anchors.back().sample, 3999u);
    // Fewer than the 4000 given shows that some anchors really were dropped.
    EXPECT_LT(anchors.size(), 4000u);
    EXPECT_EQ(timedFile->recorded->marks.size(), size_t(timed));
}

// However many marks a log holds, and however long their texts, it opens as audio and replays
// with the marks it kept: libsndfile refuses a file whose chunks before the samples reach too
// far, and whether it does depends on where exactly they end, so the counts go in small steps up
// to more than the log has room for.
TEST(SampleLog, WavLogsWithManyLongMarksStillOpen) {
    struct Case {
        int marks;
        size_t textLength;
    };
    std::vector<Case> cases{{1, 5}, {600, 9}, {1200, 9}, {2000, 20}};
    for (int marks = 300; marks <= 900; marks += 13)
        cases.push_back({marks, 52});
    for (const Case& c : cases) {
        ScratchFolder scratch;
        const std::string path = (scratch / "marks.wav").string();
        std::string error;
        int kept = 0;
        {
            auto log = openSampleLog(path, 200, 0, LogTimes::Emulated, error);
            ASSERT_TRUE(log) << error;
            for (int i = 0; i < 3000; ++i)
                log->add(uint64_t(i), i / 200.0, uint8_t(i));
            for (int i = 0; i < c.marks; ++i) {
                std::string text = std::to_string(i);
                // Pads the number on the left to the exact length, so mark 7 at length 5 is mmmm7.
                // Each text is unique, and the metadata grows by a known step.
                text.insert(0, c.textLength - text.size(), 'm');
                // Marks refused for lack of room are not counted, so the file must hold exactly
                // the ones the log said it took.
                if (log->marked(Pass::takingSample(uint64_t(i * 3)), text)) ++kept;
            }
            ASSERT_TRUE(log->finish(error)) << error;
        }
        auto replay = openAudioFile(path, false, error);
        ASSERT_TRUE(replay) << c.marks << " marks of " << c.textLength << ": " << error;
        ASSERT_TRUE(replay->recorded) << c.marks << " marks of " << c.textLength;
        EXPECT_EQ(replay->recorded->marks.size(), size_t(kept)) << c.marks;
        // The first bytes show that playback starts at the samples and not somewhere in the
        // metadata before them.
        EXPECT_EQ(convertAll(*replay->input, 3, 200), (std::vector<uint8_t>{0, 1, 2}));
    }
}

TEST(SampleLog, ALogThatCannotBeWrittenAtAllIsAClearError) {
    ScratchFolder scratch;
    // Writes to /dev/full fail as on a full disk. The link gives it a name ending in .csv, so that
    // a CSV log is opened on it.
    std::filesystem::create_symlink("/dev/full", scratch / "full.csv");
    std::string error;
    // Opening has to fail by itself, before a sample is added, so the log must try to write to the
    // file while it opens.
    EXPECT_FALSE(openSampleLog((scratch / "full.csv").string(), 200, 0, LogTimes::Emulated, error));
    EXPECT_NE(error.find("No space left"), std::string::npos) << error;
}

} // namespace
