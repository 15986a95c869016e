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

namespace CLI {
class App;
}

// varn's options as its help and the shell completion describe them: names, values, help.
// planLaunch reads the command line itself, with the same names.
void describeLauncherOptions(CLI::App& app);

// Reads varn's command line and checks it. Returns the plan; or nothing with `exitCode` set,
// after --help or --version have printed to `out`, or a one-line error to `err`.
std::optional<LaunchPlan> planLaunch(int argc, const char* const* argv, std::ostream& out,
                                     std::ostream& err, int& exitCode);
