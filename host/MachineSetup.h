#pragma once

#include "host/options/MachineOptions.h"
#include "platform/Machine.h"

#include <memory>
#include <string>
#include <vector>

// The emulated PC as the options set it up, at `samplesPerSecond`, with the module's command tail
// and environment, on the screen the module is to find at its start.
std::unique_ptr<Machine> makeMachine(const MachineOptions& options, double samplesPerSecond,
                                     const std::string& commandTail,
                                     const std::vector<std::string>& environment);
