/*
 * Tests the parser that turns a one-line script of PASS:TEXT items into marks sorted by pass.
 * Blanks separate the items unless double quotes hold them together. A script that cannot be read
 * gives no marks and a message.
 */
#include "host/options/MarkScript.h"

#include <gtest/gtest.h>
#include <vector>

namespace {

TEST(MarkScript, ParsesPassesAndTextsInPassOrder) {
    std::string error;
    // The leading blank and the tab both count as separators. An item splits at its first colon,
    // so 7:a:b is the text a:b at pass 7. The two marks at pass 100 keep the order they have in
    // the script.
    const auto marks = parseMarkScript(" 900:end 100:start\t100:again 7:a:b", error);
    ASSERT_TRUE(marks) << error;
    const std::vector<ScriptedMark> expected{{Pass::numbered(7), "a:b"},
                                             {Pass::numbered(100), "start"},
                                             {Pass::numbered(100), "again"},
                                             {Pass::numbered(900), "end"}};
    EXPECT_EQ(*marks, expected);
    // In turn: a pass that is no number, a missing one, a negative one, one too large for 64 bits,
    // and a control character in the text.
    for (const char* script : {"x:a", ":a", "-1:a", "99999999999999999999:a", "5:\x01"}) {
        EXPECT_FALSE(parseMarkScript(script, error)) << script;
        EXPECT_FALSE(error.empty());
    }
}

TEST(MarkScript, QuotedTextsHoldBlanks) {
    struct Case {
        const char* script;
        std::vector<ScriptedMark> expected;
    };
    // Quotes may enclose the text, the whole item, or just the blank inside it: pump" "B reads as
    // pump B. The quotes themselves are dropped, and two blanks in a row stay two.
    const std::vector<Case> cases{
        {R"(1200:"valve open" 5000:start)",
         {{Pass::numbered(1200), "valve open"}, {Pass::numbered(5000), "start"}}},
        {R"("30:two  blanks")", {{Pass::numbered(30), "two  blanks"}}},
        {R"(8:pump" "B)", {{Pass::numbered(8), "pump B"}}},
    };
    for (const auto& [script, expected] : cases) {
        std::string error;
        const auto marks = parseMarkScript(script, error);
        ASSERT_TRUE(marks) << script << ": " << error;
        EXPECT_EQ(*marks, expected) << script;
    }
    // An open quote, blanks alone, and a quoted text past 60 characters are refused.
    for (const std::string& script : {std::string(R"(5:"open 6:b)"), std::string(R"(5:"   ")"),
                                      "5:\"" + std::string(61, 'x') + "\""}) {
        std::string error;
        EXPECT_FALSE(parseMarkScript(script, error)) << script;
        EXPECT_NE(error.find("mark"), std::string::npos) << error;
    }
}

} // namespace
