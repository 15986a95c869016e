#pragma once

#include "host/HostOptions.h"

#include <ostream>
#include <string>
#include <vector>

// Exit codes of the host, beside the module's own 0.
inline constexpr int exitHostFailure = 1; // the run could not finish its own work (log, screenshot)
inline constexpr int exitBadSettings = 2; // bad options or an input that cannot be opened
inline constexpr int exitSignalBase = 128; // stopped by a signal: 128 + its number

// Runs the module once on an emulated PC set up as `options` say, with the given DOS command
// tail and environment. What the module writes to standard output goes to `out`, the host's own
// messages to `err`. Returns the exit code.
int runRecorderMachine(const HostOptions& options, const std::string& commandTail,
                       const std::vector<std::string>& environment, std::ostream& out,
                       std::ostream& err);
