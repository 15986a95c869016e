#include "launcher/Launch.h"

#include "BuildConfig.h"

#include <gtest/gtest.h>

namespace {

TEST(LauncherEnvironment, SetsTheTokenOnceAndKeepsTheRest) {
    const auto environment = launcherEnvironment(
        {"PATH=/bin", "PROMPT=$P$G", "CHARTREC_PC=old", "PROMPTX=1"}, "--rate\n5\n");
    EXPECT_EQ(environment, (std::vector<std::string>{"PATH=/bin", "PROMPTX=1",
                                                     std::string("PROMPT=") + buildLauncherToken,
                                                     "CHARTREC_PC=--rate\n5\n"}));
}

} // namespace
