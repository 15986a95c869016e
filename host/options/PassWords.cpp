/*
 * Cuts a script into its blank-separated words, and a word into its pass and the rest, as views
 * into the caller's text, which must outlive them.
 */
#include "host/options/PassWords.h"

#include "host/base/Parsing.h"

std::optional<PassWord> splitPassWord(std::string_view word) {
    const size_t colon = word.find(':');
    if (colon == std::string_view::npos || colon == 0) return std::nullopt;
    // A count as every option reads one: 1200 or 1.2e3.
    const auto pass = parseWholeNumber(word.substr(0, colon));
    if (!pass || *pass == 0) return std::nullopt;
    // Only the first colon cuts: "1200:a:b" gives "a:b", and "1200:" gives an empty rest.
    return PassWord{Pass::numbered(*pass), word.substr(colon + 1)};
}

std::vector<std::string_view> scriptWords(std::string_view script) {
    std::vector<std::string_view> words;
    const auto blank = [](char c) { return c == ' ' || (c >= '\t' && c <= '\r'); };
    for (size_t i = 0; i < script.size();) {
        while (i < script.size() && blank(script[i]))
            ++i;
        const size_t start = i;
        while (i < script.size() && !blank(script[i]))
            ++i;
        // Blanks at the script's end leave `i` equal to `start`, which is no word.
        if (i > start) words.push_back(script.substr(start, i - start));
    }
    return words;
}
