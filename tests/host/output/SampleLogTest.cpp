#include "host/output/SampleLog.h"

#include "host/sources/AudioFileInput.h"
#include "host/sources/Level.h"
#include "platform/Machine.h"
#include "support/AnalogInputs.h"
#include "support/Programs.h"

#include <filesystem>
#include <gtest/gtest.h>

namespace {

TEST(SampleLog, WavLogsReplayAsTheSameBytes) {
    ScratchFolder scratch;
    const std::string path = (scratch / "log.wav").string();
    std::string error;
    std::vector<uint8_t> bytes;
    {
        auto log = openSampleLog(path, 200, 0, LogTimes::Emulated, error);
        ASSERT_TRUE(log) << error;
        for (int i = 0; i < 1001; ++i) {
            bytes.push_back(uint8_t(i * 37));
            log->add(uint64_t(i), i / 200.0, bytes.back());
        }
        ASSERT_TRUE(log->finish(error)) << error;
    }
    auto replay = openAudioFile(path, false, error);
    ASSERT_TRUE(replay) << error;
    EXPECT_EQ(convertAll(*replay->input, 1001, 200), bytes);
    EXPECT_EQ(replay->input->convert(1001 / 200.0), zeroLevel); // after the end: the zero level
    auto stopping = openAudioFile(path, true, error);
    EXPECT_THROW(stopping->input->convert(1001 / 200.0), MachineHalt);
}

TEST(SampleLog, CsvRowsHoldSampleTimeAndByte) {
    ScratchFolder scratch;
    const std::string path = (scratch / "log.csv").string();
    std::string error;
    auto log = openSampleLog(path, 200, 0, LogTimes::Emulated, error);
    ASSERT_TRUE(log) << error;
    log->add(0, 0.0, 128);
    log->add(1, 0.005, 255);
    log->rateChanged(2, 12.5);
    log->add(2, 0.01, 0);
    ASSERT_TRUE(log->finish(error));
    const std::string text = readWholeFile(path);
    const std::string rows = "sample,seconds,raw\n0,0,128\n1,0.005,255\n"
                             "# rate 12.5 from sample 2\n2,0.01,0\n";
    ASSERT_GE(text.size(), rows.size());
    EXPECT_EQ(text.substr(text.size() - rows.size()), rows);
    EXPECT_EQ(text.substr(0, 40), "# chartrec sample log\n# start 1970-01-01");
}

TEST(SampleLog, ALogThatCannotBeWrittenAtAllIsAClearError) {
    ScratchFolder scratch;
    std::filesystem::create_symlink("/dev/full", scratch / "full.csv");
    std::string error;
    EXPECT_FALSE(openSampleLog((scratch / "full.csv").string(), 200, 0, LogTimes::Emulated, error));
    EXPECT_NE(error.find("No space left"), std::string::npos) << error;
}

} // namespace
