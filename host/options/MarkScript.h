#pragma once

#include "host/base/Pass.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// An event mark due when a given pass polls the keyboard.
struct ScriptedMark {
    Pass pass;
    std::string text;
    friend bool operator==(const ScriptedMark&, const ScriptedMark&) = default;
};

// The longest text a mark may carry: it labels a line on the roll and fits the log's records.
inline constexpr size_t longestMarkText = 60;

// Whether `text` may be a mark's: 1 to 60 printable ASCII characters, blanks among them, not
// blanks alone.
bool isMarkText(std::string_view text);

// A text typed for a mark (at the prompt, in the page's field) as the mark takes it: its
// printable ASCII characters, the first 60; empty where that leaves no mark text.
std::string typedMarkText(std::string_view typed);

// Words "PASS:TEXT" separated by blanks, kept in pass order (stable for one pass). A part of a
// word in double quotes may hold blanks, the quotes themselves not being part of it
// (`1200:"valve open"`). On a bad word, returns nothing and says why in `error`.
std::optional<std::vector<ScriptedMark>> parseMarkScript(std::string_view script,
                                                         std::string& error);
