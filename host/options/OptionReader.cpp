/*
 * Matches typed options against a list of known ones, stores their values through the pointers in
 * that list and words the error when one does not fit. `take` is called once for each option in
 * the order typed, and the reader remembers the names seen, so one reader serves one command line.
 * An unknown name leads to a suggestion, found by counting edits or by a beginning that fits a
 * single option.
 */
#include "host/options/OptionReader.h"

#include "host/base/Quoting.h"

#include <algorithm>
#include <utility>

namespace {

char lower(char c) {
    return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c;
}

// Letters left out, added or changed, and neighbours swapped, to make `a` into `b`, case aside.
size_t editsBetween(std::string_view a, std::string_view b) {
    // d[i][j] is the fewest edits that turn the first i letters of `a` into the first j of `b`;
    // the first column and row are pure removals and additions. "rtae" to "rate" costs 1, by the
    // swap below, where two changed letters would cost 2.
    std::vector<std::vector<size_t>> d(a.size() + 1, std::vector<size_t>(b.size() + 1));
    for (size_t i = 0; i <= a.size(); ++i)
        d[i][0] = i;
    for (size_t j = 0; j <= b.size(); ++j)
        d[0][j] = j;
    for (size_t i = 1; i <= a.size(); ++i)
        for (size_t j = 1; j <= b.size(); ++j) {
            const size_t changed = lower(a[i - 1]) == lower(b[j - 1]) ? 0 : 1;
            d[i][j] = std::min({d[i - 1][j] + 1, d[i][j - 1] + 1, d[i - 1][j - 1] + changed});
            if (i > 1 && j > 1 && lower(a[i - 1]) == lower(b[j - 2]) &&
                lower(a[i - 2]) == lower(b[j - 1]))
                d[i][j] = std::min(d[i][j], d[i - 2][j - 2] + 1);
        }
    return d[a.size()][b.size()];
}

std::string_view withoutDashes(std::string_view text) {
    // For text of dashes alone the search gives npos; the min turns that into the whole length,
    // since removing more than the view holds is undefined.
    text.remove_prefix(std::min(text.find_first_not_of('-'), text.size()));
    return text;
}

} // namespace

OptionReader::OptionReader(std::vector<KnownOption> options, OptionStyle how, std::string hint)
    : known(std::move(options)), style(how), unknownHint(std::move(hint)) {}

std::string_view OptionReader::nameOf(std::string_view typed) const {
    if (style == OptionStyle::Bare) return typed;
    // "--name", and "-h" for help, as every program takes it.
    if (typed.size() > 2 && typed.substr(0, 2) == "--") return typed.substr(2);
    if (typed == "-h") return "help";
    return {};
}

const KnownOption* OptionReader::find(std::string_view typed) const {
    const std::string_view name = nameOf(typed);
    for (const KnownOption& option : known)
        if (!name.empty() && option.name == name) return &option;
    return nullptr;
}

bool OptionReader::taken(std::string_view name) const {
    return std::find(takenNames.begin(), takenNames.end(), name) != takenNames.end();
}

std::string OptionReader::spelled(std::string_view name) const {
    return style == OptionStyle::Dashed ? "--" + std::string(name) : inQuotes(name);
}

std::string OptionReader::nearest(std::string_view typed) const {
    const std::string_view name = withoutDashes(typed);
    if (name.empty()) return {};
    // Short names get one edit, because two would make most of a four-letter word match something
    // else. Starting bestEdits one above the limit makes the strict comparison below accept up to
    // the limit, and on a tie the earlier option stays.
    const size_t allowed = name.size() <= 4 ? 1 : 2;
    const KnownOption* best = nullptr;
    size_t bestEdits = allowed + 1;
    for (const KnownOption& option : known)
        if (const size_t edits = editsBetween(name, option.name); edits < bestEdits) {
            best = &option;
            bestEdits = edits;
        }
    if (best) return std::string(best->name);
    // With the machine options, "dur" is too many edits from "duration" but starts that name
    // alone, so it is suggested; "pub" starts three names and gives no suggestion.
    std::vector<std::string_view> starting;
    for (const KnownOption& option : known)
        if (name.size() >= 3 && option.name.substr(0, name.size()) == name)
            starting.push_back(option.name);
    return starting.size() == 1 ? std::string(starting[0]) : std::string();
}

bool OptionReader::take(std::string_view typed, std::optional<std::string_view> value,
                        std::string& error) {
    const KnownOption* option = find(typed);
    if (!option) {
        const std::string near = nearest(typed);
        error = "unknown option " +
                (style == OptionStyle::Dashed ? withoutControls(typed) : inQuotes(typed)) +
                (near.empty() ? unknownHint : "; did you mean " + spelled(near) + "?");
        return false;
    }
    const std::string name = spelled(option->name);
    const bool again = taken(option->name);
    if (again && !option->repeats) {
        error = "option " + name + " is given twice";
        return false;
    }
    // Recorded before the value is checked, so a name whose value is then refused still counts as
    // taken.
    if (!again) takenNames.push_back(option->name);
    // An option without a place for a value is a switch; where it has no flag either, it is
    // accepted and nothing is stored.
    if (!option->value) {
        if (value) {
            error = "option " + name + " takes no value";
            return false;
        }
        if (option->flag) *option->flag = true;
        return true;
    }
    if (!value || (value->empty() && !option->mayBeEmpty)) {
        error = "option " + name + " needs a value";
        return false;
    }
    // The first value goes to the option's own string and later ones are appended in the order
    // typed.
    if (again)
        option->repeats->emplace_back(*value);
    else
        *option->value = std::string(*value);
    return true;
}
