#pragma once

#include "host/options/MachineOptions.h"

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

// Runs the module once on an emulated PC set up as `options` say, with the given DOS command
// tail and environment. What the module writes to standard output goes to `out`, the host's own
// messages to `err`. Returns the exit code (host/base/ExitCodes.h).
int runRecorderMachine(const MachineOptions& options, const std::string& commandTail,
                       const std::vector<std::string>& environment, std::ostream& out,
                       std::ostream& err);
