#pragma once

#include "common/Module.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// The 39-character banner of the refusal: product, maker, year.
inline constexpr std::string_view bannerLine = "CHARTREC Chart Recorder (C)1995 Varnlab";
static_assert(bannerLine.size() == 39);

// Returns only when the launcher started the module; otherwise refuses and ends it.
void launchGuard(Module& module);
// Ports, gain, offset and paper speed from the command line.
void loadSettings(Module& module);

// Runs the module from load to program end; returns the exit code.
int runModule(Module& module);

// How a run of the module ended.
struct ModuleRun {
    int exitCode = 0;
    bool halted = false; // stopped from outside: the sample limit, or the host
    std::string reason;  // the host's reason for a halt, when it gave one
};

// Runs the module until it ends, the host halts the machine, or it is about to start sample
// `samples` + 1 (when given): then the screen shows `samples` whole passes with their keys.
ModuleRun runModuleFor(Module& module, std::optional<uint64_t> samples = std::nullopt);
