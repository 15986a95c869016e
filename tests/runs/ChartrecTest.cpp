// chartrec started without its launcher: the module refuses, or reports a command line it
// cannot read.
#include "BuildConfig.h"
#include "app/Startup.h"
#include "support/Programs.h"

#include <gtest/gtest.h>

namespace {

const std::string chartrec = CHARTREC_PROGRAM;

TEST(Chartrec, StartedByHandRefuses) {
    ScratchFolder scratch;
    // Both variables are cleared, so a PROMPT inherited from the shell that runs the tests cannot
    // change the outcome.
    const auto result = runCommand("env -u PROMPT -u CHARTREC_PC " + chartrec + " 544", scratch);
    // A refusal still exits with 0, so only the text below shows that it happened.
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_EQ(result.out, "\n\n" + std::string(bannerLine) +
                              "\nComplementary module for 'Varn-Tode'\n"
                              "This program cannot run in line command. Use VARN.EXE\n\n");
    EXPECT_EQ(result.err, "");
}

TEST(Chartrec, AShortCommandLineGetsTheErrorReport) {
    ScratchFolder scratch;
    // With the token in PROMPT the module gets past the refusal above and on to reading "abc". The
    // token stands unquoted, so it must hold no blanks or shell characters.
    const auto result = runCommand(std::string("env -u CHARTREC_PC PROMPT=") + buildLauncherToken +
                                       " " + chartrec + " abc",
                                   scratch);
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_EQ(result.out, "\nIllegal function call in module CHARTREC at address 1000:0050\n");
}

} // namespace
