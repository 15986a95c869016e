#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

// An option a reader knows: its name without dashes, and where it goes. A flag (no `value`)
// takes no value and is set when given.
struct KnownOption {
    std::string_view name;
    std::string* value = nullptr;
    bool* flag = nullptr;
    bool mayBeEmpty = false; // an empty value is one (--tail ""); for others it is a mistake
    // Where the values of an option that may be given more than once go after its first.
    std::vector<std::string>* repeats = nullptr;
};

// How a reader's options are written: varn's "--rate" (or "-h"), the page's "rate".
enum class OptionStyle { Dashed, Bare };

// Takes options one at a time into the known ones, with the faults that varn, chartrec and the
// page word alike: an unknown name, with the nearest known one where it looks like a typo of it
// ("unknown option --inptu; did you mean --input?"); an option given twice (unless it repeats);
// a value missing, empty, or given to a flag.
class OptionReader {
public:
    // `unknownHint` follows an unknown name that is near none: "; varn --help lists them".
    OptionReader(std::vector<KnownOption> known, OptionStyle style, std::string unknownHint);

    // The option known by `typed` ("--rate" or "rate", as the style writes it), or nothing.
    const KnownOption* find(std::string_view typed) const;
    // Option `typed` with `value` (nothing: none given). False, with the reason in `error`, on
    // a fault.
    bool take(std::string_view typed, std::optional<std::string_view> value, std::string& error);
    // Whether the option named `name` has been taken.
    bool taken(std::string_view name) const;
    // The option as this reader's messages write it: "--rate", "'rate'".
    std::string spelled(std::string_view name) const;
    // The known name that `typed` looks like a typo of: one edit or two away (a letter left out,
    // added, changed, or two swapped; case aside), or the start of only one; else empty.
    std::string nearest(std::string_view typed) const;

private:
    std::string_view nameOf(std::string_view typed) const;

    std::vector<KnownOption> known;
    OptionStyle style;
    std::string unknownHint;
    std::vector<std::string_view> takenNames;
};
