#include "host/options/PassWords.h"

#include <charconv>

std::optional<PassWord> splitPassWord(std::string_view word) {
    const size_t colon = word.find(':');
    if (colon == std::string_view::npos || colon == 0) return std::nullopt;
    uint64_t pass = 0;
    const char* end = word.data() + colon;
    const auto [stop, status] = std::from_chars(word.data(), end, pass);
    if (status != std::errc() || stop != end || pass == 0) return std::nullopt;
    return PassWord{Pass::numbered(pass), word.substr(colon + 1)};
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
        if (i > start) words.push_back(script.substr(start, i - start));
    }
    return words;
}
