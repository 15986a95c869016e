// What a run's script gives at the passes it is asked at, and when it is next due.
#include "host/RunScript.h"

#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <vector>

namespace {

Pass pass(uint64_t number) {
    return Pass::numbered(number);
}
ScriptedKey key(uint64_t at, char c) {
    return {pass(at), keystroke(0, uint8_t(c))};
}

TEST(RunScript, GivesWhatIsDueAtEachPassAndWhenTheNextIs) {
    // Given out of order; a change of rate from sample N is due at pass N, the last before it.
    RunScript script({key(30, 'B'), key(10, 'A'), key(30, 'C'), key(2000, 'D')},
                     {{pass(500), "valve"}, {pass(10), "start"}, {pass(10), "again"}},
                     {{900, 100}, {700, 50}, {500, 400}, {900, 200}});
    struct Step {
        uint64_t pass;
        std::string keys;
        std::vector<std::string> marks;
        std::vector<double> rates;
        std::optional<uint64_t> next;
    };
    const std::vector<Step> steps{
        {1, "", {}, {}, 10},
        {10, "A", {"start", "again"}, {}, 30}, // those of one pass in the order given
        {30, "BC", {}, {}, 500},
        {499, "", {}, {}, 500},
        {500, "", {"valve"}, {400}, 700},
        {800, "", {}, {}, 900}, // the change due at 700 was not asked for: passed over
        {900, "", {}, {100, 200}, 2000},
        {2000, "D", {}, {}, std::nullopt},
        {2001, "", {}, {}, std::nullopt},
    };
    EXPECT_EQ(script.next(), pass(10));
    for (const Step& step : steps) {
        const RunScript::Due due = script.at(pass(step.pass));
        std::string keys;
        for (const ScriptedKey& scripted : due.keys)
            keys += char(scripted.key & 0xFF);
        std::vector<std::string> marks;
        for (const ScriptedMark& mark : due.marks)
            marks.push_back(mark.text);
        std::vector<double> rates;
        for (const RateChange& change : due.rateChanges)
            rates.push_back(change.samplesPerSecond);
        EXPECT_EQ(keys, step.keys) << "pass " << step.pass;
        EXPECT_EQ(marks, step.marks) << "pass " << step.pass;
        EXPECT_EQ(rates, step.rates) << "pass " << step.pass;
        const std::optional<Pass> next = script.next();
        EXPECT_EQ(next ? std::optional(next->number()) : std::nullopt, step.next)
            << "pass " << step.pass;
    }
    EXPECT_EQ(RunScript().next(), std::nullopt);
}

} // namespace
