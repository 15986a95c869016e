#pragma once

#include "host/options/MachineOptions.h"

#include <optional>
#include <ostream>
#include <string>
#include <vector>

// What varn's command line asks for: chartrec's arguments (the module's command tail) and the
// emulated PC's settings.
struct LaunchPlan {
    std::vector<std::string> arguments;
    TypedMachineOptions machine;
};

// varn's options as typed, before they are checked; empty means not given.
struct TypedLauncherOptions {
    std::string port, range, tail;
    TypedMachineOptions machine;
    bool listInputs = false;
};

// varn's command line, each option bound to the field of `typed` it fills: what planLaunch
// reads, and what the shell completion is made from.
void describeLauncherOptions(CLI::App& app, TypedLauncherOptions& typed);

// Reads varn's command line and checks it. Returns the plan; or nothing with `exitCode` set,
// after --help or --version have printed to `out`, or a one-line error to `err`.
std::optional<LaunchPlan> planLaunch(int argc, const char* const* argv, std::ostream& out,
                                     std::ostream& err, int& exitCode);
