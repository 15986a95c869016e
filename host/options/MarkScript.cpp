#include "host/options/MarkScript.h"

#include "host/base/Quoting.h"

#include <algorithm>
#include <charconv>
#include <sstream>

std::optional<std::vector<ScriptedMark>> parseMarkScript(std::string_view script,
                                                         std::string& error) {
    std::vector<ScriptedMark> marks;
    std::istringstream words{std::string(script)};
    std::string word;
    while (words >> word) {
        const size_t colon = word.find(':');
        uint64_t pass = 0;
        const char* end = word.data() + (colon == std::string::npos ? 0 : colon);
        const auto [stop, status] = std::from_chars(word.data(), end, pass);
        if (colon == std::string::npos || colon == 0 || status != std::errc() || stop != end ||
            pass == 0 || colon + 1 == word.size()) {
            error = "mark script word " + inQuotes(word) + " is not PASS:TEXT with a pass from 1";
            return std::nullopt;
        }
        std::string text = word.substr(colon + 1);
        const bool printable = std::all_of(text.begin(), text.end(), [](char c) {
            return static_cast<unsigned char>(c) > ' ' && static_cast<unsigned char>(c) < 127;
        });
        if (!printable || text.size() > longestMarkText) {
            error = "mark text " + inQuotes(text) + " must be 1 to " +
                    std::to_string(longestMarkText) + " printable ASCII characters";
            return std::nullopt;
        }
        marks.push_back({pass, std::move(text)});
    }
    std::stable_sort(marks.begin(), marks.end(),
                     [](const ScriptedMark& a, const ScriptedMark& b) { return a.pass < b.pass; });
    return marks;
}
