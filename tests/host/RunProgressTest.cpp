#include "host/RunProgress.h"

#include <gtest/gtest.h>
#include <sstream>
#include <string>
#include <vector>

namespace {

// The line says how far the run is, against where it ends when that is known, and what is left
// at the pace so far.
TEST(RunProgress, SaysHowFarAndHowMuchIsLeft) {
    struct Case {
        std::optional<RunLength> length;
        uint64_t samples;
        double seconds, elapsed;
        const char* line;
    };
    const std::vector<Case> cases{
        {{}, 360000, 1800.7, 2, "chartrec: 360000 samples, 30m, 180000 samples/s"},
        {SampleCount{1000000}, 250000, 1250, 5,
         "chartrec: 250000 of 1000000 samples, 20m50s, 50000 samples/s, 15s left"},
        {RunDuration{86400}, 4320000, 21600, 10,
         "chartrec: 4320000 samples, 6h of 1d, 432000 samples/s, 30s left"},
        {RunDuration{60}, 12000, 60, 1, "chartrec: 12000 samples, 1m of 1m, 12000 samples/s"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(RunProgress::line(c.samples, c.seconds, c.elapsed, c.length), c.line);
}

// From the first second on, at most four times a second, rewritten in place over what it was,
// cut to the terminal's width; a notice takes it away first, and so does clear().
TEST(RunProgress, KeepsOneLineAndTakesItAwayBeforeAnythingElse) {
    std::ostringstream err;
    {
        RunProgress progress(err, std::nullopt, 40);
        progress.update(10, 0.5, 0.5);
        EXPECT_EQ(err.str(), "");
        progress.update(1000000, 5000, 1);
        const std::string first = "\rchartrec: 1000000 samples, 1h23m20s, 10"; // 39 columns
        EXPECT_EQ(err.str(), first);
        progress.update(1000001, 5000, 1.2);
        EXPECT_EQ(err.str(), first);
        progress.update(2, 0, 1.25);
        const std::string second = "\rchartrec: 2 samples, 0s, 2 samples/s";
        EXPECT_EQ(err.str(), first + second + "   ");
        progress.notices() << "chartrec: a notice\n";
        const std::string cleared = "\r" + std::string(36, ' ') + "\r";
        EXPECT_EQ(err.str(), first + second + "   " + cleared + "chartrec: a notice\n");
        progress.notices() << "chartrec: another\n";
        EXPECT_EQ(err.str(),
                  first + second + "   " + cleared + "chartrec: a notice\nchartrec: another\n");
    }
    // Nothing shown, nothing to take away at the end.
    EXPECT_EQ(err.str().substr(err.str().size() - 18), "chartrec: another\n");
}

} // namespace
