/*
 * Reads scripts of event marks and decides which texts a mark may carry. A script is cut into
 * words with their quotes removed, each word is split into pass and text, and the marks are sorted
 * by pass once the whole script has been read. Scripts are strict, failing at the first bad word,
 * while text typed by hand is trimmed to fit; both end in the same isMarkText test.
 */
#include "host/options/MarkScript.h"

#include "host/base/Quoting.h"
#include "host/options/PassWords.h"

#include <algorithm>

namespace {

bool isBlank(char c) {
    return c == ' ' || (c >= '\t' && c <= '\r');
}

// A script's words, each with its quotes taken out; nothing when a quote is left open.
std::optional<std::vector<std::string>> quotedWords(std::string_view script) {
    std::vector<std::string> words;
    size_t i = 0;
    for (;;) {
        while (i < script.size() && isBlank(script[i]))
            ++i;
        if (i == script.size()) return words;
        std::string word;
        bool quoted = false;
        // A quote flips the state wherever it stands and is dropped, so `1200:"valve open"`
        // becomes the one word `1200:valve open`.
        for (; i < script.size() && (quoted || !isBlank(script[i])); ++i) {
            if (script[i] == '"')
                quoted = !quoted;
            else
                word += script[i];
        }
        if (quoted) return std::nullopt;
        words.push_back(std::move(word));
    }
}

} // namespace

bool isMarkText(std::string_view text) {
    const bool printable = std::all_of(text.begin(), text.end(), [](char c) {
        return static_cast<unsigned char>(c) >= ' ' && static_cast<unsigned char>(c) < 127;
    });
    // The search for a character other than a space refuses the empty text as well as blanks
    // alone.
    return printable && text.size() <= longestMarkText &&
           text.find_first_not_of(' ') != std::string_view::npos;
}

std::string typedMarkText(std::string_view typed) {
    std::string text;
    for (const char c : typed)
        if (static_cast<unsigned char>(c) >= ' ' && static_cast<unsigned char>(c) < 127 &&
            text.size() < longestMarkText)
            text += c;
    // Text left with nothing but spaces after the filter also comes back empty.
    return isMarkText(text) ? text : std::string();
}

std::optional<std::vector<ScriptedMark>> parseMarkScript(std::string_view script,
                                                         std::string& error) {
    const auto words = quotedWords(script);
    if (!words) {
        error = "mark script " + inQuotes(script) + " leaves a double quote open";
        return std::nullopt;
    }
    std::vector<ScriptedMark> marks;
    for (const std::string& word : *words) {
        const auto due = splitPassWord(word);
        if (!due || due->what.empty()) {
            error = "mark script word " + inQuotes(word) + " is not PASS:TEXT with a pass from 1";
            return std::nullopt;
        }
        if (!isMarkText(due->what)) {
            error = "mark text " + inQuotes(due->what) + " must be 1 to " +
                    std::to_string(longestMarkText) +
                    " printable ASCII characters (in double quotes where it holds blanks)";
            return std::nullopt;
        }
        marks.push_back({due->pass, std::string(due->what)});
    }
    // An empty script reaches this point too and gives an empty list, not an error.
    sortByPass(marks);
    return marks;
}
