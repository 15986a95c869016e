#pragma once

#include "host/HostOptions.h"

#include <optional>
#include <ostream>
#include <string>

// What varn's command line asks for: the module's command tail and the emulated PC's settings.
struct LaunchPlan {
    std::string commandTail;
    MachineArguments machine;
};

// Reads varn's command line and checks it. Returns the plan; or nothing with `exitCode` set,
// after --help, --version or --list-inputs have printed to `out`, or a one-line error to `err`.
std::optional<LaunchPlan> planLaunch(int argc, const char* const* argv, std::ostream& out,
                                     std::ostream& err, int& exitCode);
