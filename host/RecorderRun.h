#pragma once

#include "host/options/HostOptions.h"

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

enum class FrontEndKind : uint8_t { Window, Terminal, Headless };

// The front ends to try for a run, in order; the first that opens shows it, and a run for which
// none opens does not start. Without a choice: a window, else the terminal the run was started
// in (`onTerminal`: standard input and output are one, and the run is in its foreground), else
// headless.
std::vector<FrontEndKind> frontEndsToTry(VideoChoice video, bool onTerminal);

// Runs the module once on an emulated PC set up as `options` say, with the given DOS command
// tail and environment. What the module writes to standard output goes to `out`, the host's own
// messages to `err`. Returns the exit code (host/base/ExitCodes.h).
int runRecorderMachine(const HostOptions& options, const std::string& commandTail,
                       const std::vector<std::string>& environment, std::ostream& out,
                       std::ostream& err);
