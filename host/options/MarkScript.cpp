#include "host/options/MarkScript.h"

#include "host/base/Quoting.h"
#include "host/options/PassWords.h"

#include <algorithm>

std::optional<std::vector<ScriptedMark>> parseMarkScript(std::string_view script,
                                                         std::string& error) {
    std::vector<ScriptedMark> marks;
    for (const std::string_view word : scriptWords(script)) {
        const auto due = splitPassWord(word);
        if (!due || due->what.empty()) {
            error = "mark script word " + inQuotes(word) + " is not PASS:TEXT with a pass from 1";
            return std::nullopt;
        }
        const std::string_view text = due->what;
        const bool printable = std::all_of(text.begin(), text.end(), [](char c) {
            return static_cast<unsigned char>(c) > ' ' && static_cast<unsigned char>(c) < 127;
        });
        if (!printable || text.size() > longestMarkText) {
            error = "mark text " + inQuotes(text) + " must be 1 to " +
                    std::to_string(longestMarkText) + " printable ASCII characters";
            return std::nullopt;
        }
        marks.push_back({due->pass, std::string(text)});
    }
    sortByPass(marks);
    return marks;
}
