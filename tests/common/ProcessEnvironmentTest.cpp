/*
 * Checks how the command tail and the environment are read through a TestMachine's DOS, with a
 * fresh machine for each tail.
 */
#include "common/ProcessEnvironment.h"

#include "support/TestMachine.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

TEST(CommandLineText, PreparesTheTail) {
    struct Case {
        std::string tail, text;
    };
    // Leading spaces go but a leading tab stays, and a carriage return or zero byte ends the text.
    // The explicit length 6 keeps the zero byte in its literal.
    for (const Case& c : std::vector<Case>{
             {"", ""},
             {"    ", ""},
             {"   ab544cde", "AB544CDE"},
             {"\t ab", "\t AB"},
             {" p:544 x\rignored", "P:544 X"},
             {std::string(" ab\0cd", 6), "AB"},
             {" trailing  ", "TRAILING  "},
             {" \xE4x", "\xE4X"},
         }) {
        TestMachine test(c.tail);
        EXPECT_EQ(commandLineText(test.machine.dos), c.text) << "tail '" << c.tail << "'";
        EXPECT_EQ(commandLineText(test.machine.dos), c.text); // every call the same
    }
}

TEST(EnvironmentValue, TakesTheFirstExactEntry) {
    // PROMPTX and prompt stand ahead of PROMPT, so a prefix match or one that ignores case would
    // return the wrong value.
    TestMachine test(
        "", {"PATH=C:\\", "PROMPTX=no", "prompt=lower", "PROMPT=first", "PROMPT=second", "EMPTY="});
    EXPECT_EQ(environmentValue(test.machine.dos, "PROMPT"), "first");
    EXPECT_EQ(environmentValue(test.machine.dos, "EMPTY"), "");
    EXPECT_EQ(environmentValue(test.machine.dos, "MISSING"), "");
}

} // namespace
