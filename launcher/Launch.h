#pragma once

#include "host/options/MachineOptions.h"

#include <string>
#include <vector>

// Where varn finds the chartrec built with it, from varn's own path: beside it, as the build
// leaves them, or where an install puts a launcher's helper (../lib/chartrec/ from bin/, under
// any prefix). Never the PATH nor the current folder, which may hold another. Empty, with the
// places looked at in `error`, when neither holds it. `program` names chartrec or its headless
// build.
std::string moduleProgramBeside(const std::string& launcherPath, std::string& error,
                                const std::string& program = "chartrec");

// chartrec without the host libraries, which starts in a fraction of chartrec's time.
inline constexpr char headlessModuleProgram[] = "chartrec-headless";

// Whether the headless build runs what the options and the module's arguments ask for just as
// chartrec would: headless by choice, a test signal or a raw file in, no screenshot, roll or
// typed keys (a key may take a screenshot), and no device list asked for.
bool headlessProgramSuffices(const TypedMachineOptions& machine,
                             const std::vector<std::string>& arguments);

// The environment chartrec starts with: this one, with PROMPT set to the launcher token and the
// emulated PC's settings in their variable.
std::vector<std::string> launcherEnvironment(const std::vector<std::string>& inherited,
                                             const std::string& machineSettings);

// Starts chartrec with the arguments (the module's command tail), waits for it and returns its
// exit code, 128 + N when signal N ended it (then `killedBy` is N, else 0); -1 with the reason
// in `error` when it could not be started. Every stop signal received meanwhile is passed on.
int launchModule(const std::string& program, const std::vector<std::string>& arguments,
                 const std::vector<std::string>& environment, std::string& error, int& killedBy);
