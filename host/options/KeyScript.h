#pragma once

#include "host/base/Pass.h"
#include "platform/Keyboard.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// A key press due when a given pass polls the keyboard.
struct ScriptedKey {
    Pass pass;
    Keystroke key;
};

// The keystroke for one KEY word: a printable character, or a name such as ESC, F1 or CTRL-C
// (names in any case). Empty when the word names no key.
std::optional<Keystroke> keystrokeNamed(std::string_view name);
// The KEY word for a keystroke `keystrokeNamed` gives: its character, or its name in capitals.
std::string keyWord(Keystroke key);

// Words "PASS:KEY" separated by blanks, kept in pass order (stable for one pass). On a bad word,
// returns nothing and says why in `error`.
std::optional<std::vector<ScriptedKey>> parseKeyScript(std::string_view script, std::string& error);
