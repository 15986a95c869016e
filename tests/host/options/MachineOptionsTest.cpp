/*
 * Tests how typed command-line options become a checked machine setup and how they pass to another
 * process as text. The check takes the typed strings plus a set of default options, and answers
 * with an optional and an error string. Encoding turns the typed strings into lines, an option's
 * name and then its value, and decoding reads such lines back into the same kind of struct.
 * Decoding judges the names and the pairing of lines, while the check judges what the values mean.
 */
#include "host/options/MachineOptions.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

TEST(MachineOptions, CheckTheirValues) {
    struct Case {
        // A row sets just the fields it is about; the rest stay empty strings, which stand for
        // options not given. The first row shows that giving none at all is good.
        TypedMachineOptions arguments;
        bool good;
    };
    // Several rows differ from a good neighbour in one thing, so that the refusal can be pinned on
    // it. A roll row of 3600 is good while 0.5 and 86401 are refused, and the pbm roll is good
    // with the strip layout alone. Samples and duration are each good alone but refused together.
    const std::vector<Case> cases{
        {{}, true},
        {{.card = "none"}, true},
        {{.card = "220h"}, true},
        {{.card = "0x10000"}, false},
        {{.card = "abc"}, false},
        {{.input = "sine:0.5"}, true},
        {{.input = "sine:-1"}, false},
        {{.input = "sine:"}, false},
        {{.input = "tone:5"}, false},
        {{.input = "raw:/nonexistent/file"}, true}, // opened by the run, not by the options
        {{.rate = "0"}, false},
        {{.rate = "44100"}, true},
        {{.video = "window3d"}, false},
        {{.video = "terminal"}, true},
        {{.samples = "-5"}, false},
        {{.samples = "10"}, true},
        {{.samples = "1e6"}, true},
        {{.samples = "1.5"}, false},
        {{.duration = "90s"}, true},
        {{.duration = "1h30m"}, true},
        {{.duration = "90"}, true},
        {{.duration = "-5s"}, false},
        {{.duration = "5 min"}, false},
        {{.samples = "100", .duration = "90s"}, false},
        {{.keys = "1:NOPE"}, false},
        {{.screenshot = "out.gif"}, false},
        {{.screenshot = "/nonexistent/folder/out.png"}, false},
        {{.screen = "suite"}, true},
        {{.screen = "desktop"}, false},
        {{.adapter = "cga"}, true},
        {{.adapter = "hercules"}, false},
        {{.roll = "roll.pdf"}, true},
        {{.roll = "roll.svg"}, true},
        {{.roll = "roll.png"}, true},
        {{.roll = "roll.pbm"}, false}, // the strip's form
        {{.roll = "roll.pbm", .rollLayout = "strip"}, true},
        {{.roll = "roll.pdf", .rollLayout = "strip"}, false},
        {{.roll = "roll.pdf", .rollLayout = "scroll"}, false},
        {{.roll = "/nonexistent/folder/roll.pdf"}, false},
        {{.roll = "roll.pdf", .rollRow = "3600"}, true},
        {{.roll = "roll.pdf", .rollRow = "0.5"}, false},
        {{.roll = "roll.pdf", .rollRow = "86401"}, false},
        {{.roll = "roll.pdf", .rollRow = "nan"}, false},
        {{.roll = "roll.png", .rollLayout = "strip", .rollRow = "60"}, false},
        {{.rollRow = "60"}, false}, // nothing to lay out
        {{.rollLayout = "strip"}, false},
        {{.marks = "100:start 5:x_1"}, true},
        {{.marks = "100"}, false},
        {{.marks = "0:start"}, false},
        {{.marks = "100:"}, false},
        {{.marks = "100:caf\xc3\xa9"}, false},
        {{.marks = "1:" + std::string(61, 'a')}, false},
    };
    for (const Case& c : cases) {
        std::string error;
        const bool good = checkMachineOptions(c.arguments, MachineOptions{}, error).has_value();
        // The rows have no names, so the encoded options tell which one failed.
        EXPECT_EQ(good, c.good) << encodeMachineOptions(c.arguments) << error;
        // This compares with the answer just given, not with the table: a refusal must say why,
        // and an acceptance must leave no message.
        EXPECT_EQ(error.empty(), good);
    }
}

TEST(MachineOptions, TravelThroughTheEnvironmentVariable) {
    // The rate is left out on purpose, to see that an option not sent arrives as an empty string.
    // Values with blanks show that a value is a whole line and is not split into words.
    TypedMachineOptions sent{.card = "0x240",
                             .input = "sine:3",
                             .samples = "7",
                             .duration = "1h",
                             .keys = "1:F 2:ESC",
                             .screenshot = "a b.png",
                             .roll = "my roll.pdf",
                             .rollLayout = "pages",
                             .rollRow = "120",
                             .marks = "10:a 20:b"};
    TypedMachineOptions received;
    std::string error;
    // An assertion, since the fields below mean nothing if decoding failed.
    ASSERT_TRUE(decodeMachineOptions(encodeMachineOptions(sent), received, error));
    EXPECT_EQ(received.card, "0x240");
    EXPECT_EQ(received.keys, "1:F 2:ESC");
    EXPECT_EQ(received.screenshot, "a b.png");
    EXPECT_EQ(received.rate, "");
    EXPECT_EQ(received.roll, "my roll.pdf");
    EXPECT_EQ(received.rollLayout, "pages");
    EXPECT_EQ(received.rollRow, "120");
    EXPECT_EQ(received.marks, "10:a 20:b");
    EXPECT_EQ(received.duration, "1h");
    // The text is a proper pair of name and value lines, so it is the unknown name that gets it
    // refused.
    EXPECT_FALSE(decodeMachineOptions("--bogus\n1\n", received, error));
}

// chartrec, started by hand with the variable, words its faults as varn does.
TEST(MachineOptions, TheVariablesFaultsAreWordedAsVarnsAre) {
    // The first name is a misspelling near enough to --input to get a suggestion. The second
    // repeats an option, which is refused rather than letting the later value win. The third ends
    // after a name, with no line left for its value.
    const std::vector<std::pair<std::string, std::string>> cases{
        {"--inptu\nsine:1\n", "CHARTREC_PC: unknown option --inptu; did you mean --input?"},
        {"--rate\n5\n--rate\n6\n", "CHARTREC_PC: option --rate is given twice"},
        {"--rate\n", "CHARTREC_PC gives '--rate' without a value line"},
    };
    for (const auto& [variable, message] : cases) {
        TypedMachineOptions received;
        std::string error;
        EXPECT_FALSE(decodeMachineOptions(variable, received, error)) << variable;
        EXPECT_EQ(error, message);
    }
}

} // namespace
