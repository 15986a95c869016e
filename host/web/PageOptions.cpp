/*
 * Makes a run's plan from the query of the page's address. The query is split and decoded first,
 * then each option is either refused with what the page offers instead or handed to the option
 * reader, which fills the machine's and the command tail's arguments. These are checked together
 * once all options are in, since the input's kind is known only then. The first failure ends the
 * work with its reason in `error`, and no partial plan is returned.
 */
#include "host/web/PageOptions.h"

#include "host/base/Quoting.h"
#include "host/options/CommandTail.h"
#include "host/options/OptionReader.h"

#include <array>
#include <utility>
#include <vector>

namespace {

// varn's options that mean nothing in a page, and what the page offers instead.
constexpr std::array<std::pair<std::string_view, std::string_view>, 20> refusedOptions{{
    {"video", "the page is the front end"},
    {"screenshot", "the page's Screenshot button downloads the screen"},
    {"record", "its Save log buttons save the run's sample log"},
    {"record-dir", "the page writes no files"},
    {"segment", "the page writes no files"},
    {"record-format", "the page writes no files"},
    {"station", "the page writes no files"},
    {"publish", "the page reaches no broker"},
    {"publish-credentials", "the page reaches no broker"},
    {"publish-ca", "the page reaches no broker"},
    {"roll", "its Download roll button downloads the roll"},
    {"roll-layout", "its Download roll and Print roll buttons give the strip and the pages"},
    {"roll-row", "its Print roll button gives the roll's pages in rows of a minute"},
    {"pages-dir", "the page writes no files"},
    {"pages-every", "the page writes no files"},
    {"pages-format", "the page writes no files"},
    {"on-page", "the page writes no files"},
    {"list-inputs", "the browser chooses the microphone"},
    {"help", "the page describes its options"},
    {"version", "the page shows no version"},
}};

// What the page offers instead of option `name`, when it refuses it.
std::optional<std::string_view> refusal(std::string_view name) {
    for (const auto& [refused, instead] : refusedOptions)
        if (name == refused) return instead;
    return std::nullopt;
}

// The digit's value, or -1 for a character that is no hex digit, which the decoder takes as a
// broken escape.
int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

std::optional<std::string> percentDecoded(std::string_view text) {
    std::string decoded;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '%') {
            decoded += text[i];
            continue;
        }
        // Both digits must lie within the text: for "%4" at the end, high is -1 and the second
        // digit is never read. "%2B" gives 2 x 16 + 11 = 43, a plus sign.
        const int high = i + 2 < text.size() ? hexDigit(text[i + 1]) : -1;
        const int low = high >= 0 ? hexDigit(text[i + 2]) : -1;
        if (low < 0) return std::nullopt;
        decoded += char(high * 16 + low);
        i += 2;
    }
    return decoded;
}

// hasValue tells "tail=" (given, empty) from "tail" (no value at all), which the value's text
// alone cannot.
struct QueryOption {
    std::string name, value;
    bool hasValue;
};

// Pieces keep the order of the address, and a name given twice stays twice: what a repeat means is
// left to the reader. An empty query gives an empty list, not a failure.
std::optional<std::vector<QueryOption>> splitQuery(std::string_view query, std::string& error) {
    if (!query.empty() && query.front() == '?') query.remove_prefix(1);
    std::vector<QueryOption> options;
    while (!query.empty()) {
        const size_t amp = query.find('&');
        const std::string_view piece = query.substr(0, amp);
        query = amp == std::string_view::npos ? std::string_view{} : query.substr(amp + 1);
        // Doubled or trailing ampersands leave empty pieces, which are passed over.
        if (piece.empty()) continue;
        const size_t equals = piece.find('=');
        // Decoded after the cuts at & and =, so that %26 or %3D inside a value stays part of it.
        // The first = divides: "a=b=c" is a with the value "b=c".
        const auto name = percentDecoded(piece.substr(0, equals));
        const auto value = percentDecoded(
            equals == std::string_view::npos ? std::string_view{} : piece.substr(equals + 1));
        if (!name || !value) {
            error = "'" + std::string(piece) + "' in the address is not percent-encoded properly";
            return std::nullopt;
        }
        // A value goes on as text (a command line, a script, a mark): no NUL, CR or LF in it.
        if (value->find_first_of(std::string_view("\n\r\0", 3)) != std::string::npos) {
            error = "option " + inQuotes(*name) + " holds a control character: " + inQuotes(*value);
            return std::nullopt;
        }
        options.push_back({*name, *value, equals != std::string_view::npos});
    }
    return options;
}

// The page hears only what the browser hands it: no paths, no device names.
bool pageCanOpen(const InputSetting& input, std::string& error) {
    const bool readsPath = input.kind == InputKind::File || input.kind == InputKind::Raw;
    if (readsPath)
        error = "--input '" + input.description +
                "': the page reads no paths; open an audio file on the page, or drop one on it";
    else if (input.kind == InputKind::Mqtt)
        error = "--input '" + input.description + "': the page reaches no broker";
    else if (input.kind == InputKind::Capture && !input.path.empty())
        error = "--input '" + input.description +
                "': the page hears the microphone the browser gives it; give capture alone";
    // The verdict is read from `error` itself, so it must be empty when this is called.
    return error.empty();
}

} // namespace

std::optional<PagePlan> planPageRun(std::string_view query, std::string& error) {
    const auto options = splitQuery(query, error);
    if (!options) return std::nullopt;
    TypedMachineOptions machine;
    TailArguments tail;
    // The table points into `tail`, which therefore has to outlive the reader.
    std::vector<KnownOption> known{
        {"port", &tail.port}, {"range", &tail.range}, {"tail", &tail.tail, nullptr, true}};
    // Refused options are left out of the table, so the list of what the page takes does not name
    // them.
    for (const KnownOption& option : knownMachineOptions(machine))
        if (!refusal(option.name)) known.push_back(option);
    std::string takes;
    // Joins the names as "port, range and tail". Done before the table is moved into the reader,
    // which leaves it no longer fit to read.
    for (size_t i = 0; i < known.size(); ++i)
        takes += std::string(i == 0                  ? ""
                             : i + 1 == known.size() ? " and "
                                                     : ", ") +
                 std::string(known[i].name);
    OptionReader reader(std::move(known), OptionStyle::Bare, " (the page takes " + takes + ")");
    for (const QueryOption& option : *options) {
        // Asked before the reader, which was not told of these names and could not say what the
        // page offers in their place.
        if (const auto instead = refusal(option.name)) {
            error = "option '" + option.name + "' is not for the page: " + std::string(*instead);
            return std::nullopt;
        }
        if (!reader.take(option.name,
                         option.hasValue ? std::optional<std::string_view>(option.value)
                                         : std::nullopt,
                         error))
            return std::nullopt;
    }
    // Whether the tail was given is kept apart from its text, as a given tail may be empty; known
    // once all options are read.
    tail.tailGiven = reader.taken("tail");
    // The page stands for the suite, whose screen the module finds, as varn does.
    if (machine.screen.empty()) machine.screen = "suite";
    // The default screen is set before this check, so it is checked like one from the address.
    auto checked = checkMachineOptions(machine, MachineOptions{}, error);
    if (!checked || !pageCanOpen(checked->input, error)) return std::nullopt;
    auto commandTail = commandTailFor(tail, error);
    if (!commandTail) return std::nullopt;
    return PagePlan{std::move(*commandTail), std::move(*checked)};
}
