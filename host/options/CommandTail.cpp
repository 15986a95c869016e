/*
 * Builds the module's command tail from the typed port and range, and puts the card where the
 * module will look. commandTailFor checks what was typed and launcherCommandTail formats it; a
 * tail given whole bypasses both. placeCard reads the same port with the same default, 0x220, so
 * that card and module agree unless the machine options say otherwise.
 */
#include "host/options/CommandTail.h"

#include "host/base/Parsing.h"
#include "host/base/Quoting.h"

#include <array>
#include <cstdio>
#include <string_view>
#include <utility>

namespace {

std::optional<int> parseRange(const std::string& text) {
    // The text must match exactly: "1" and "+1" are the same code, "01" is none.
    static constexpr std::array<std::pair<std::string_view, int>, 8> codes{
        {{"-2", -2}, {"-1", -1}, {"0", 0}, {"+0", 0}, {"1", 1}, {"+1", 1}, {"2", 2}, {"+2", 2}}};
    for (const auto& [name, value] : codes)
        if (text == name) return value;
    return std::nullopt;
}

} // namespace

std::optional<std::string> launcherCommandTail(unsigned portBase, int rangeCode) {
    if (portBase > 999 || rangeCode < -2 || rangeCode > 2) return std::nullopt;
    char tail[32];
    // Port 0x220 is 544 in decimal, so with range -1 the tail is "P:544 DMA1/R-1". The sign is
    // written apart from the digit, so that 0 has one too and the length stays 14.
    std::snprintf(tail, sizeof tail, "P:%03u DMA1/R%c%d", portBase, rangeCode < 0 ? '-' : '+',
                  rangeCode < 0 ? -rangeCode : rangeCode);
    return std::string(tail);
}

std::optional<std::string> commandTailFor(const TailArguments& arguments, std::string& error) {
    const std::string& port = arguments.port;
    const std::string& range = arguments.range;
    if (arguments.tailGiven) {
        if (port.empty() && range.empty()) return arguments.tail;
        error = "--tail replaces the whole command line: give it without --port and --range";
        return std::nullopt;
    }
    const auto base = parseAddress(port.empty() ? "0x220" : port);
    if (!base || *base > 999) {
        error = "--port " + inQuotes(port) +
                " must be an address the command line holds in three decimal digits (0 to "
                "999, 0x3E7)";
        return std::nullopt;
    }
    const auto code = parseRange(range.empty() ? "0" : range);
    if (!code) {
        error = "--range " + inQuotes(range) + " is not -2, -1, 0, +1 or +2";
        return std::nullopt;
    }
    return launcherCommandTail(*base, *code);
}

std::string placeCard(TypedMachineOptions& machine, const TailArguments& arguments) {
    if (arguments.tailGiven) return {}; // where a tail of its own points is the module's business
    // Filled in before the comparison below, so that --port alone moves the card along with the
    // module.
    if (machine.card.empty() && !arguments.port.empty()) machine.card = arguments.port;
    const auto module = parseAddress(arguments.port.empty() ? "0x220" : arguments.port);
    const auto card = machine.card.empty()     ? std::optional<uint32_t>(0x220)
                      : machine.card == "none" ? std::nullopt
                                               : parseAddress(machine.card);
    // With --port 0x240 and --card 0x220 the two differ and the notice follows. A port that does
    // not parse gives no notice here; commandTailFor reports it.
    if (!module || (card && *card == *module)) return {};
    char where[48] = "--card none";
    if (card) std::snprintf(where, sizeof where, "the card is at 0x%X", unsigned(*card));
    char notice[160];
    std::snprintf(notice, sizeof notice,
                  "no card answers at the module's port 0x%X (%s); the module will hear no card",
                  unsigned(*module), where);
    return notice;
}
