#pragma once

#include <string>
#include <vector>

// The environment chartrec starts with: this one, with PROMPT set to the launcher token and the
// emulated PC's settings in their variable.
std::vector<std::string> launcherEnvironment(const std::vector<std::string>& inherited,
                                             const std::string& machineSettings);

// Starts chartrec with the arguments (the module's command tail), waits for it and returns its
// exit code, 128 + N when signal N ended it (then `killedBy` is N, else 0); -1 with the reason
// in `error` when it could not be started. Every stop signal received meanwhile is passed on.
int launchModule(const std::string& program, const std::vector<std::string>& arguments,
                 const std::vector<std::string>& environment, std::string& error, int& killedBy);
