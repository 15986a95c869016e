#pragma once

#include "host/options/MachineOptions.h"

#include <optional>
#include <string>

// The command tail the suite writes for the module: the base address as three decimal digits at
// positions 3 to 5, "/" at position 11 and the input-range code at 13 and 14.
// Empty when the address does not fit three digits or the range is not -2 to +2.
std::optional<std::string> launcherCommandTail(unsigned portBase, int rangeCode);

// varn's --port, --range and --tail as typed; empty means not given.
struct TailArguments {
    std::string port, range, tail;
    bool tailGiven = false; // --tail was given, perhaps empty
};

// The module's command tail those options ask for: --tail verbatim, or the suite's tail for
// --port (default 0x220) and --range (default 0). Nothing, with the reason in `error`, when they
// do not make one.
std::optional<std::string> commandTailFor(const TailArguments& arguments, std::string& error);

// The card sits where the module is told to look, unless --card says otherwise: sets the card
// from --port when --card was not given. Where the two differ, the module hears no card: returns
// the notice that says so, or empty.
std::string placeCard(TypedMachineOptions& machine, const TailArguments& arguments);
