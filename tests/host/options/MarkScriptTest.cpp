#include "host/options/MarkScript.h"

#include <gtest/gtest.h>
#include <vector>

namespace {

TEST(MarkScript, ParsesPassesAndTextsInPassOrder) {
    std::string error;
    const auto marks = parseMarkScript(" 900:end 100:start\t100:again 7:a:b", error);
    ASSERT_TRUE(marks) << error;
    const std::vector<ScriptedMark> expected{{Pass::numbered(7), "a:b"},
                                             {Pass::numbered(100), "start"},
                                             {Pass::numbered(100), "again"},
                                             {Pass::numbered(900), "end"}};
    EXPECT_EQ(*marks, expected);
    for (const char* script : {"x:a", ":a", "-1:a", "99999999999999999999:a", "5:\x01"}) {
        EXPECT_FALSE(parseMarkScript(script, error)) << script;
        EXPECT_FALSE(error.empty());
    }
}

} // namespace
