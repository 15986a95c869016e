/*
 * Checks how a page address's query string becomes a plan for a run. The query is split at & into
 * name and value, percent-decoded, and checked against the options the page accepts; what passes
 * fills the run options and the command tail handed to the recorder. What does not pass yields no
 * plan and a message naming the cause. The tests go from accepted options and defaults to the
 * shaping of the tail and the refusals.
 */
#include "host/web/PageOptions.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

// Plans a query that is expected to succeed. A refusal is reported with its message, and the test
// then goes on with a default plan instead of dereferencing an empty optional.
PagePlan planned(const std::string& query) {
    std::string error;
    const auto plan = planPageRun(query, error);
    EXPECT_TRUE(plan) << query << ": " << error;
    return plan.value_or(PagePlan{});
}

TEST(PageOptions, TakeVarnsOptionsWithoutTheirDashes) {
    // The plus in range=+1 stays a plus and is not turned into a space, as form decoding would do;
    // a space has to be written %20, as between the two key script words.
    const PagePlan plan =
        planned("?input=sine:1&rate=200&range=+1&keys=100:F%20250:]&samples=3000");
    EXPECT_EQ(plan.commandTail, "P:544 DMA1/R+1");
    EXPECT_EQ(plan.options.input.kind, InputKind::Sine);
    EXPECT_EQ(plan.options.input.number, 1);
    EXPECT_EQ(plan.options.samplesPerSecond, 200);
    EXPECT_FALSE(plan.options.unpaced);
    EXPECT_EQ(plan.options.length, RunLength(SampleCount{3000}));
    ASSERT_EQ(plan.options.keys.size(), 2u);
    EXPECT_EQ(plan.options.keys[0].pass.number(), 100u);
    EXPECT_EQ(plan.options.keys[0].key, keystroke(0, 'F'));
    EXPECT_EQ(plan.options.keys[1].key, keystroke(0, ']'));
}

TEST(PageOptions, DefaultToVarnsRun) {
    // Empty pieces between separators are skipped, so "?&&" gives the same plan as no query at
    // all.
    for (const char* query : {"", "?", "?&&"}) {
        const PagePlan plan = planned(query);
        EXPECT_EQ(plan.commandTail, "P:544 DMA1/R+0");
        EXPECT_EQ(plan.options.input.kind, InputKind::Auto);
        EXPECT_EQ(plan.options.screen, StartScreen::Suite); // the suite's screen, as varn's
        EXPECT_EQ(plan.options.samplesPerSecond, 200);
        EXPECT_FALSE(plan.options.length);
    }
}

TEST(PageOptions, ShapeTheCommandLineAsVarnDoes) {
    // Port and range are written into a fixed pattern, with the port in decimal whichever way it
    // was given: 0x3E7 becomes P:999 and 220h becomes P:544. A tail is taken as it stands, leading
    // spaces included, and may be empty, unlike the values of other options.
    const std::vector<std::pair<std::string, std::string>> cases{
        {"port=0x3E7&range=-2", "P:999 DMA1/R-2"},
        {"port=220h", "P:544 DMA1/R+0"},
        {"tail=P:544%20DMA1/R%2B2", "P:544 DMA1/R+2"}, // %2B and + are both a plus
        {"tail=", ""},                                 // an empty command line, given
        {"tail=%20%20abc", "  abc"},
    };
    for (const auto& [query, tail] : cases)
        EXPECT_EQ(planned(query).commandTail, tail) << query;
}

TEST(PageOptions, RateMaxRunsUnpacedAndOtherOptionsPassThrough) {
    const PagePlan plan = planned(
        "rate=max&card=none&screen=text&adapter=ega&input=dc:-0.5&marks=1200:start&duration=1h30m");
    // rate=max sets a flag of its own instead of a very high sample rate.
    EXPECT_TRUE(plan.options.unpaced);
    // card=none leaves the base address empty, which stands for a machine without the card.
    EXPECT_FALSE(plan.options.cardBase);
    EXPECT_EQ(plan.options.screen, StartScreen::Text);
    EXPECT_EQ(plan.options.adapter, AdapterKind::Ega);
    EXPECT_EQ(plan.options.input.number, -0.5);
    ASSERT_EQ(plan.options.marks.size(), 1u);
    EXPECT_EQ(plan.options.marks[0].pass.number(), 1200u);
    EXPECT_EQ(plan.options.marks[0].text, "start");
    // 1h30m is held as seconds: 3600 + 1800 = 5400. A length is either a duration or a sample
    // count, which is why giving both is refused below.
    EXPECT_EQ(plan.options.length, RunLength(RunDuration{5400}));
}

TEST(PageOptions, RefuseWhatDoesNotMakeARun) {
    // Each query has one fault. A name without "=" and a name with nothing after it get the same
    // message, and an escape cut short, as in sine%3, is refused like one with wrong digits.
    // Control characters are looked for after decoding, so %0A in a key script is caught and shown
    // as \x0A.
    const std::vector<std::pair<std::string, std::string>> cases{
        {"rate=0", "--rate '0' is not a number of samples per second from 1 to 1e9"},
        {"port=1000", "--port '1000' must be an address"},
        {"range=3", "--range '3' is not -2, -1, 0, +1 or +2"},
        {"tail=x&port=544", "--tail replaces the whole command line"},
        {"keys=0:F", "key script word '0:F'"},
        {"adapter=vgaa", "--adapter 'vgaa'"},
        {"input=tone:5", "unknown input 'tone:5'"},
        {"input=file:/etc/passwd", "the page reads no paths"},
        {"input=raw:signal.u8", "the page reads no paths"},
        {"input=capture:hw:0", "give capture alone"},
        {"input=mqtt://localhost/lab", "the page reaches no broker"},
        {"publish=mqtt://localhost/lab", "option 'publish' is not for the page"},
        {"video=window", "option 'video' is not for the page"},
        {"screenshot=a.png", "option 'screenshot' is not for the page"},
        {"record=log.wav", "option 'record' is not for the page"},
        {"roll=/tmp/roll.pdf", "option 'roll' is not for the page: its Download roll button"},
        {"roll-layout=strip", "option 'roll-layout' is not for the page"},
        {"roll-row=600", "option 'roll-row' is not for the page"},
        {"marks=0:x", "mark script word '0:x'"},
        {"colour=3", "unknown option 'colour' (the page takes port, range, tail, card, input, "
                     "rate, samples, duration, keys, screen, adapter and marks)"},
        {"--rate=5", "unknown option '--rate'; did you mean 'rate'?"},
        {"inptu=sine:1", "unknown option 'inptu'; did you mean 'input'?"},
        {"rate=1&rate=2", "option 'rate' is given twice"},
        {"samples", "option 'samples' needs a value"},
        {"rate=", "option 'rate' needs a value"},
        {"duration=1h&samples=5", "--samples and --duration both say when the run ends"},
        {"input=%zz", "not percent-encoded properly"},
        {"input=sine%3", "not percent-encoded properly"},
        // Control characters named as varn quotes them.
        {"keys=1:F%0A2:B", "option 'keys' holds a control character: '1:F\\x0A2:B'"},
        {"tail=a%00b", "option 'tail' holds a control character: 'a\\x00b'"},
        {"input=%00", "option 'input' holds a control character: '\\x00'"},
        {"marks=1:a%0Db", "option 'marks' holds a control character: '1:a\\x0Db'"},
    };
    for (const auto& [query, message] : cases) {
        std::string error;
        EXPECT_FALSE(planPageRun(query, error)) << query;
        // Only a part of the message is compared, so the wording around it can change. An empty
        // error fails too, since no expected text is empty.
        EXPECT_NE(error.find(message), std::string::npos) << query << ": " << error;
    }
}

} // namespace
