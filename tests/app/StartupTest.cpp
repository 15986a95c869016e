/*
 * Runs the module on a test machine to fix how it starts and how it ends early. A whole run first
 * compares PROMPT in the environment with the launcher token, then reads port and range code from
 * fixed positions of the command tail, and stops with an error report if the tail is unusable.
 * Each test gives a tail or environment and checks the text output, the screen or the recorder
 * state. The early ends checked here all give exit code 0, so the output tells them apart.
 */
#include "app/Startup.h"

#include "support/TestMachine.h"

#include <cctype>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

const std::string token = buildLauncherToken;

// Flips bit 0x20 of each letter, so 'A' (0x41) becomes 'a' (0x61) and back; other characters stay.
// The token needs at least one letter, or the case built from this would equal the token and be
// accepted. The cast is there because isalpha is undefined for negative char values.
std::string otherCase(std::string text) {
    for (char& c : text)
        if (std::isalpha(static_cast<unsigned char>(c))) c = char(c ^ 0x20);
    return text;
}
const std::string refusal = "\n\n" + std::string(bannerLine) +
                            "\nComplementary module for 'Varn-Tode'\n"
                            "This program cannot run in line command. Use VARN.EXE\n\n";

// The report without the newline that precedes it on the screen; callers add that themselves.
std::string report(const std::string& error, const std::string& address) {
    return error + " in module CHARTREC at address " + address + "\n";
}

TEST(LaunchGuard, RefusesWithoutTheExactToken) {
    // Near misses: no variable, another value, one character too many, the wrong case, an empty
    // value, a lower-case name and a longer name that merely starts with PROMPT.
    const std::vector<std::vector<std::string>> environments{
        {},          {"PROMPT=$P$G"},     {"PROMPT=" + token + "X"}, {"PROMPT=" + otherCase(token)},
        {"PROMPT="}, {"prompt=" + token}, {"PROMPTS=" + token},
    };
    for (const auto& environment : environments) {
        TestMachine test("", environment); // an empty tail: refusal comes before the line is read
        EXPECT_EQ(runWholeModule(test).exitCode, 0);
        EXPECT_EQ(test.out(), refusal) << (environment.empty() ? "" : environment[0]);
        EXPECT_EQ(test.machine.video.mode().number, textMode80x25);
    }
}

struct SettingsCase {
    std::string tail;
    float portBase, gain, offset;
};

// Positions count from 1 after leading spaces are dropped. The port is the number in characters 3
// to 5, with blanks inside it skipped, so "5 4" gives 54 and text that is no number gives 0. The
// range code is two characters, at 13 and 14 when character 11 is "/"; an unknown code leaves gain
// 1 and offset 0.
TEST(LoadSettings, ReadsPortsAndRangeFromTheirPositions) {
    const std::vector<SettingsCase> cases{
        {"P:544 DMA1/R+1", 544, 2, -128},
        {"P:544 DMA1/R+2", 544, 3, -256},
        {"P:544 DMA1/R-1", 544, 0.5f, 63},
        {"P:544 DMA1/R-2", 544, 0.25f, 95},
        {"P:544 DMA1/R+0", 544, 1, 0},
        {"P:220 DMA1/R+3", 220, 1, 0},
        {"P:544 DMA1xR++2", 544, 3, -256}, // no "/" at 11: the code is at 14 and 15
        {"P:544 DMA1xR+2", 544, 1, 0},     // ... which here is "2" alone
        {"P:544 DMA1/R1-", 544, 1, 0},
        {"P:544 DMA1/R- ", 544, 1, 0},
        {"P:544 DMA1/R+", 544, 1, 0},
        {"AB544CDE", 544, 1, 0}, // exactly 8 characters
        {"   ab544cde", 544, 1, 0},
        {"AB5449XYZ", 544, 1, 0}, // only three characters are read
        {"ABXYZ123", 0, 1, 0},
        {"AB   123", 0, 1, 0},
        {"AB5 4xxx", 54, 1, 0},
        {"AB 54xxx", 54, 1, 0},
        {"AB-12xxx", -12, 1, 0},
        {"AB&hFxxx", 15, 1, 0},
        {"\tB544xxx", 544, 1, 0}, // a leading tab is position 1
        {"\tAB544xx", 0, 1, 0},
    };
    for (const SettingsCase& c : cases) {
        TestMachine test(c.tail);
        // Called directly, so neither the token check nor any drawing takes part.
        loadSettings(*test.module);
        const RecorderState& s = test.module->state;
        EXPECT_EQ(s.portBase, c.portBase) << c.tail;
        // Both ports follow from the base: 544 gives 554 and 556, and a base of 0 still gives 10
        // and 12.
        EXPECT_EQ(s.readPort, c.portBase + 10) << c.tail;
        EXPECT_EQ(s.commandPort, c.portBase + 12) << c.tail;
        EXPECT_EQ(s.gain, c.gain) << c.tail;
        EXPECT_EQ(s.offset, c.offset) << c.tail;
        EXPECT_EQ(s.speedFactor, 0.5f);
        EXPECT_EQ(s.scrollStep, 2.0f);
    }
}

// A tail needs 8 characters once leading spaces are gone. "ABCDEFG" has 7: its "CDE" converts to 0
// without complaint and the length test then stops it. In "AB1.%" the conversion of "1.%" fails
// first, and the 10 characters of "AB1.%DEFGH" show that this does not depend on length.
TEST(Startup, StopsWithTheErrorReportForBadCommandLines) {
    struct Case {
        std::string tail, expected;
    };
    const std::vector<Case> cases{
        {"", report("Illegal function call", "1000:0050")},
        {"       ", report("Illegal function call", "1000:0050")},
        {"abc", report("Illegal function call", "1000:0050")},
        {"ABCDEFG", report("Illegal function call", "1000:0050")},
        {"AB1.%", report("Type mismatch", "1000:0040")}, // reported before the length test
        {"AB1.%DEFGH", report("Type mismatch", "1000:0040")},
    };
    for (const Case& c : cases) {
        TestMachine test(c.tail);
        EXPECT_EQ(runWholeModule(test).exitCode, 0);
        EXPECT_EQ(test.out(), "\n" + c.expected) << "tail '" << c.tail << "'";
        // Nothing was drawn: the screen is the start-up one with the empty line and the report.
        EXPECT_EQ(test.machine.video.mode().number, textMode80x25);
        // The output starts with a newline, so the report begins in row 1, counted from 0. The low
        // byte of a cell is its character, the high byte its attribute.
        EXPECT_EQ(test.machine.video.textCell(1, 0) & 0xFF, c.expected[0]);
    }
}

// The tail "abc" ends the run through the error report, so this covers restoring on that way out.
// The flag is set to true beforehand so that a run leaving it off would show.
TEST(Startup, BreakCheckingIsOffForTheRunAndRestoredAtTheEnd) {
    TestMachine test("abc");
    test.machine.dos.setBreakChecking(true);
    runWholeModule(test);
    EXPECT_TRUE(test.machine.dos.breakChecking());
}

// Someone at the keyboard: the report asks for a key, waits for it and discards type-ahead.
TEST(Startup, AnInteractiveReportPromptsAndWaitsForAKey) {
    TestMachine test("abc");
    // With neither direction redirected the report prompts; the same tail gives no prompt in the
    // test of bad command lines.
    test.machine.dos.setRedirection(false, false);
    // This key arrives only once the module waits. Had the 'a' typed ahead been kept, it would
    // have answered the prompt and no wait would be counted.
    test.host.keysWaitedFor = {keystroke(0x39, ' ')};
    test.machine.keyboard.press(keystroke(0x1E, 'a')); // typed ahead, discarded
    EXPECT_EQ(runWholeModule(test).exitCode, 0);
    EXPECT_EQ(test.host.waits, 1);
    EXPECT_EQ(test.host.pauses, std::vector<int>{500});
    EXPECT_EQ(test.out(), "\n" + report("Illegal function call", "1000:0050") +
                              "\nHit any key to return to system\n");
}

} // namespace
