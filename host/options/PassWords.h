#pragma once

#include "host/base/Pass.h"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

// Scripts of "PASS:WHAT" words (--keys, --marks): something due when a pass (from 1) polls.
struct PassWord {
    Pass pass;
    std::string_view what; // the rest of the word, after the colon
};

// A word's pass and what follows its colon; nothing when it has no colon, no pass before it, or
// a pass below 1.
std::optional<PassWord> splitPassWord(std::string_view word);

// The blank-separated words of a script.
std::vector<std::string_view> scriptWords(std::string_view script);

// In pass order, those of one pass in the order given.
template <typename Scripted> void sortByPass(std::vector<Scripted>& items) {
    std::stable_sort(items.begin(), items.end(),
                     [](const Scripted& a, const Scripted& b) { return a.pass < b.pass; });
}
