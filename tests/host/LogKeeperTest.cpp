#include "host/LogKeeper.h"

#include "host/output/SampleLog.h"
#include "support/LiveRun.h"
#include "support/Programs.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <string>

namespace {

// A log kept while the run goes holds on the disk every sample older than a second.
TEST(LogKeeper, TheLogReachesTheFileAtLeastOnceASecond) {
    ScratchFolder scratch;
    const std::string path = (scratch / "log.csv").string();
    std::string error;
    auto log = openSampleLog(path, 100, 0, LogTimes::Emulated, error);
    ASSERT_TRUE(log) << error;
    LiveRun live;
    const double start = live.frontEnd.now;
    double worst = 0; // the largest lag between a sample and its row in the file
    live.frontEnd.onWait = [&](double now) {
        const std::string text = readWholeFile(path);
        const auto rows = double(std::count(text.begin(), text.end(), '\n') - 4);
        worst = std::max(worst, (now - start) - rows / 100);
    };
    live.run(100.0, 500, log.get());
    EXPECT_LT(worst, 1.05);
    EXPECT_GT(worst, 0.5); // it is written a second at a time, not at every sample
    EXPECT_TRUE(log->finish(error));
}

} // namespace
