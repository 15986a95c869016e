/*
 * Runs planLaunch on whole command lines and checks what the user gets: whether there is a plan,
 * the exit code and the text on each stream. A fault gives no plan, code 2 and one line on the
 * error stream. Help and version give no plan either, but code 0 and their text on the output
 * stream. The last test puts the same faults to planPageRun as a query and compares the messages,
 * so the wording of the two has to change together.
 */
#include "launcher/LauncherOptions.h"

#include "host/web/PageOptions.h"

#include <gtest/gtest.h>
#include <sstream>
#include <string>
#include <vector>

namespace {

// What one call of planLaunch left behind. Of the plan itself only its presence is kept.
struct Planned {
    bool plan;
    int exitCode;
    std::string out, err;
};

// Puts the program's name in front, so that the cases list options only. Unlike the array main
// gets, this one has no null pointer after its last entry, so planLaunch must stop at the count.
Planned planned(std::vector<const char*> arguments) {
    arguments.insert(arguments.begin(), "varn");
    std::ostringstream out, err;
    int exitCode = 0;
    const bool plan =
        planLaunch(int(arguments.size()), arguments.data(), out, err, exitCode).has_value();
    return {plan, exitCode, out.str(), err.str()};
}

// A command line that is not one says what is wrong in one line, in varn's words, naming the
// option meant where the one typed looks like a typo of it.
TEST(LauncherOptions, ACommandLineThatIsNotOneSaysWhatIsWrong) {
    struct Case {
        std::vector<const char*> arguments;
        // Without the "varn: " before it and the line end after it, which the comparison adds.
        const char* error;
    };
    // The suggestions cover a missing last letter, swapped letters, capitals, a hyphen too many, a
    // name cut short and a single dash. A value is missing when the next argument is an option's
    // name, as in --rate --samples 5, or when it is empty and the option needs one.
    const std::vector<Case> cases{
        {{"--mark", "5:x"}, "unknown option --mark; did you mean --marks?"},
        {{"--inptu", "sine"}, "unknown option --inptu; did you mean --input?"},
        {{"--Input", "sine"}, "unknown option --Input; did you mean --input?"},
        {{"--rtae", "5"}, "unknown option --rtae; did you mean --rate?"},
        {{"--screen-shot", "a.png"}, "unknown option --screen-shot; did you mean --screenshot?"},
        {{"--dur", "5s"}, "unknown option --dur; did you mean --duration?"},
        {{"-input", "sine"}, "unknown option -input; did you mean --input?"},
        {{"--frobnicate"}, "unknown option --frobnicate; varn --help lists the options"},
        {{"-x"}, "unknown option -x; varn --help lists the options"},
        {{"--keys", "1:F", "--keys", "2:B"}, "option --keys is given twice"},
        // Given again, an input names one more file of a replay of several.
        {{"--input=sine:1", "--input", "dc:0"},
         "--input 'sine:1' is not a file: replay; --input given more than once names the sample "
         "logs and record folders of one replay, each as file:PATH"},
        {{"--input", "file:a,b:c.wav", "--input", "raw:x"},
         "--input 'raw:x' is not a file: replay; --input given more than once names the sample "
         "logs and record folders of one replay, each as file:PATH"},
        {{"--input", "file:a.wav", "--input", "file:"},
         "unknown input 'file:' (see --help for the inputs)"},
        {{"--rate"}, "option --rate needs a value"},
        {{"--rate", "--samples", "5"}, "option --rate needs a value"},
        {{"--rate="}, "option --rate needs a value"},
        {{"--input", ""}, "option --input needs a value"},
        {{"--list-inputs=yes"}, "option --list-inputs takes no value"},
        {{"5:x"},
         "unexpected argument '5:x'; varn takes options only, each value after its "
         "option's name"},
        {{"--samples", "5", "6"},
         "unexpected argument '6'; varn takes options only, each value "
         "after its option's name"},
        {{"--", "--rate", "5"},
         "unexpected argument '--'; varn takes options only, each value "
         "after its option's name"},
        // The first fault is the one said.
        {{"--bogus", "x", "--rate"}, "unknown option --bogus; varn --help lists the options"},
        {{"--samples", "1e6", "--duration", "1h"},
         "--samples and --duration both say when the run ends; give one of them"},
        {{"--samples", "1.5"}, "--samples '1.5' is not a count of samples (5000 or 5e3)"},
        {{"--duration", "90x"},
         "--duration '90x' is not a time such as 90s, 10m, 24h, 7d or "
         "1h30m"},
    };
    for (const Case& c : cases) {
        const Planned result = planned(c.arguments);
        EXPECT_FALSE(result.plan) << c.error;
        EXPECT_EQ(result.exitCode, 2) << c.error;
        EXPECT_EQ(result.out, "") << c.error;
        // Compared whole, so a second fault reported after the first would fail here too.
        EXPECT_EQ(result.err, "varn: " + std::string(c.error) + "\n");
    }
}

// Values as the options take them, however they are written: after the name or an equals sign,
// negative, empty where that means something, and numbers in every form of the one reading.
TEST(LauncherOptions, ValuesComeAfterTheNameOrAnEqualsSign) {
    // These rows mark the borders of the faults above. A value may start with a single dash, as -1
    // does, though --samples is not taken as one; --tail accepts the empty value that --input
    // refuses; and 1.5e3 is a whole count, 1500, where 1.5 is not.
    for (const std::vector<const char*>& arguments :
         std::vector<std::vector<const char*>>{{"--range", "-1"},
                                               {"--range=-2", "--port=0x240"},
                                               {"--tail", ""},
                                               {"--tail=-x"},
                                               {"--samples", "1e6"},
                                               {"--samples", "1.5e3", "--rate", "2.5e2"},
                                               {"--duration", "1h30m"},
                                               {"--keys", "1e3:F", "--marks", "2e3:x"}}) {
        const Planned result = planned(arguments);
        EXPECT_TRUE(result.plan) << arguments[0] << ": " << result.err;
        // The error stream may hold other text beside a plan, so it is only searched for the start
        // of an option fault.
        EXPECT_EQ(result.err.find("varn: option"), std::string::npos) << result.err;
    }
}

// --help and --version answer wherever they stand, whatever else is wrong.
TEST(LauncherOptions, HelpAndVersionAnswerWhateverElseIsGiven) {
    // An unknown option and a rate of 0 are faults when they stand alone, yet neither keeps help
    // from answering. Given --version and --help together, help is the one that answers.
    for (const std::vector<const char*>& arguments :
         std::vector<std::vector<const char*>>{{"--help"},
                                               {"-h"},
                                               {"--bogus", "--help"},
                                               {"--rate", "0", "-h"},
                                               {"--version", "--help"}}) {
        const Planned result = planned(arguments);
        EXPECT_FALSE(result.plan);
        EXPECT_EQ(result.exitCode, 0);
        EXPECT_EQ(result.err, "");
        // The usage line starts after exactly 78 characters, so changing the length of the text
        // before it means changing this number.
        EXPECT_EQ(result.out.find("Usage: varn [OPTIONS]"), 78u) << result.out;
    }
    const Planned version = planned({"--samples", "x", "--version"});
    EXPECT_EQ(version.exitCode, 0);
    // Searching backwards from position 0 can match only at the very start, so this asks whether
    // the output begins with "varn ".
    EXPECT_EQ(version.out.rfind("varn ", 0), 0u) << version.out;
}

// The page's address takes varn's options: a fault is reported in the same words.
TEST(PageOptions, FaultsAreVarnsFaults) {
    // The same options twice: as varn's arguments, and as a query whose names go without the
    // dashes.
    struct Case {
        std::vector<const char*> varn;
        std::string query;
    };
    // A bare plus in a query commonly stands for a space, so +3 has to be written %2B3 to reach
    // the option as typed.
    const std::vector<Case> cases{
        {{"--rate", "0"}, "rate=0"},
        {{"--rate", "1e10"}, "rate=1e10"},
        {{"--port", "0x400"}, "port=0x400"},
        {{"--range", "+3"}, "range=%2B3"},
        {{"--tail", "x", "--range", "1"}, "tail=x&range=1"},
        {{"--card", "0x10000"}, "card=0x10000"},
        {{"--input", "sine:0"}, "input=sine:0"},
        {{"--input", "dc:2"}, "input=dc:2"},
        {{"--samples", "-1"}, "samples=-1"},
        {{"--keys", "5:NOPE"}, "keys=5:NOPE"},
        {{"--screen", "vga"}, "screen=vga"},
        {{"--adapter", "hercules"}, "adapter=hercules"},
        {{"--samples", "1.5"}, "samples=1.5"},
        {{"--duration", "5x"}, "duration=5x"},
        {{"--samples", "5", "--duration", "5s"}, "samples=5&duration=5s"},
    };
    for (const Case& c : cases) {
        std::vector<const char*> argv{"varn"};
        argv.insert(argv.end(), c.varn.begin(), c.varn.end());
        std::ostringstream out, err;
        int exitCode = 0;
        EXPECT_FALSE(planLaunch(int(argv.size()), argv.data(), out, err, exitCode)) << c.query;
        std::string pageError;
        EXPECT_FALSE(planPageRun(c.query, pageError)) << c.query;
        // The page's message has no program name and no line end; with both added it has to equal
        // varn's. For samples=1.5 that makes it "--samples '1.5' is not a count of samples (5000
        // or 5e3)", dashes included, as the first test expects of varn.
        EXPECT_EQ("varn: " + pageError + "\n", err.str()) << c.query;
    }
}

} // namespace
