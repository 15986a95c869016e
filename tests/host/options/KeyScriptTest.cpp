#include "host/options/KeyScript.h"

#include <gtest/gtest.h>
#include <utility>
#include <vector>

namespace {

TEST(KeyScript, ParsesPassesAndKeyNames) {
    std::string error;
    const auto keys =
        parseKeyScript("  900:ESC 100:F\t250:]  100:f 3:up 4:F12 5:CTRL-BREAK 6::", error);
    ASSERT_TRUE(keys) << error;
    const std::vector<std::pair<uint64_t, Keystroke>> expected{
        {3, keystroke(0x48, 0)},  {4, keystroke(0x86, 0)},   {5, ctrlBreakKeystroke},
        {6, keystroke(0, ':')},   {100, keystroke(0, 'F')},  {100, keystroke(0, 'f')},
        {250, keystroke(0, ']')}, {900, keystroke(0x01, 27)}};
    ASSERT_EQ(keys->size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ((*keys)[i].pass.number(), expected[i].first) << i;
        EXPECT_EQ((*keys)[i].key, expected[i].second) << i;
    }
}

// The word a message names a scripted key by is the word that scripts it, in capitals.
TEST(KeyScript, EachKeyIsNamedByTheWordThatScriptsIt) {
    for (const char* word :
         {"a",         "F",      "]",          ":",   "~",    "ESC",  "ENTER", "SPACE", "TAB",
          "BACKSPACE", "CTRL-C", "CTRL-BREAK", "UP",  "DOWN", "LEFT", "RIGHT", "HOME",  "END",
          "PGUP",      "PGDN",   "INS",        "DEL", "F1",   "F10",  "F11",   "F12"}) {
        const auto key = keystrokeNamed(word);
        ASSERT_TRUE(key) << word;
        EXPECT_EQ(keyWord(*key), word);
    }
    EXPECT_EQ(keyWord(*keystrokeNamed("pgup")), "PGUP");
}

TEST(KeyScript, RejectsBadWords) {
    for (const char* script : {"F", "0:F", "x:F", "10:", "10:ESCAPE", "10:F13", ":F", "-1:F",
                               "99999999999999999999:F"}) {
        std::string error;
        EXPECT_FALSE(parseKeyScript(script, error)) << script;
        EXPECT_FALSE(error.empty());
    }
}

} // namespace
