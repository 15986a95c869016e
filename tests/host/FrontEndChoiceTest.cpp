/*
 * Checks which front ends are tried, and in which order, for a video choice with or without a
 * terminal.
 */
#include "host/FrontEndChoice.h"

#include <gtest/gtest.h>
#include <vector>

namespace {

TEST(FrontEndChoice, AWindowThenTheTerminalThenHeadless) {
    using K = FrontEndKind;
    struct Case {
        VideoChoice video;
        bool onTerminal;
        std::vector<FrontEndKind> expected;
    };
    // Only Auto has fallbacks, and it leaves out the terminal when there is none. A named choice
    // stands alone.
    const std::vector<Case> cases{
        {VideoChoice::Auto, true, {K::Window, K::Terminal, K::Headless}},
        {VideoChoice::Auto, false, {K::Window, K::Headless}},
        {VideoChoice::Window, true, {K::Window}},
        {VideoChoice::Terminal, false, {K::Terminal}},
        {VideoChoice::Headless, true, {K::Headless}},
    };
    for (const Case& test : cases)
        EXPECT_EQ(frontEndsToTry(test.video, test.onTerminal), test.expected)
            << int(test.video) << " " << test.onTerminal;
}

} // namespace
