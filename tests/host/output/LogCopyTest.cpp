// A WAV log copied to CSV is the CSV log its run would have written.
#include "host/output/LogCopy.h"

#include "host/output/SampleLog.h"
#include "support/Programs.h"

#include <gtest/gtest.h>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace {

// The same run told to a log of each format: a change of rate, marks, anchors at an even pace.
void writeRun(const std::string& path, LogTimes times) {
    std::string error;
    auto log = openSampleLog(path, 250, 1798034645, times, error);
    ASSERT_TRUE(log) << error;
    for (uint64_t i = 0; i < 5000; ++i) {
        if (i == 1000) log->rateChanged(i, 12.5);
        // Emulated time as the PC's clock keeps it: the time reached at the change, then counted
        // from there at the new rate.
        log->add(i, i < 1000 ? double(i) / 250 : 4.0 + double(i - 1000) / 12.5,
                 uint8_t(i * 7 % 256));
        if (i == 99 || i == 1000 || i == 4999)
            log->marked(Pass::takingSample(i), "m " + std::to_string(i));
        if (i % 1024 == 1023) log->timeAnchored({i, double(i + 1) / 1024});
    }
    ASSERT_TRUE(log->finish(error)) << error;
}

TEST(LogCopy, AWavLogCopiedToCsvIsTheRunsCsvLog) {
    for (const LogTimes times : {LogTimes::Emulated, LogTimes::WallClock}) {
        ScratchFolder scratch;
        writeRun((scratch / "run.wav").string(), times);
        writeRun((scratch / "run.csv").string(), times);
        std::string error;
        const auto read = readWavLog(readWholeFile(scratch / "run.wav"), error);
        ASSERT_TRUE(read) << error;
        ASSERT_TRUE(writeLogCopy(*read, (scratch / "copy.csv").string(), error)) << error;
        EXPECT_EQ(readWholeFile(scratch / "copy.csv"), readWholeFile(scratch / "run.csv"));
        // And back: the copy's own copy is the WAV log.
        std::istringstream csv(readWholeFile(scratch / "copy.csv"));
        const auto again = readCsvLog(csv, error);
        ASSERT_TRUE(again) << error;
        ASSERT_TRUE(writeLogCopy(*again, (scratch / "copy.wav").string(), error)) << error;
        if (times == LogTimes::Emulated) {
            EXPECT_EQ(readWholeFile(scratch / "copy.wav"), readWholeFile(scratch / "run.wav"));
        }
    }
}

TEST(LogCopy, AFileThatCannotBeWrittenIsTheReason) {
    ReadLog log;
    log.samples = {1, 2, 3};
    std::string error;
    EXPECT_FALSE(writeLogCopy(log, "/nonexistent/folder/log.csv", error));
    EXPECT_NE(error.find("/nonexistent/folder/log.csv"), std::string::npos) << error;
}

} // namespace
