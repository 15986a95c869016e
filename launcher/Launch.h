#pragma once

#include <string>
#include <vector>

// The environment chartrec starts with: this one, with PROMPT set to the launcher token and the
// emulated PC's settings in their variable.
std::vector<std::string> launcherEnvironment(const std::vector<std::string>& inherited,
                                             const std::string& machineSettings);

// Starts chartrec with the arguments (the module's command tail), waits for it and returns its
// exit code; SIGINT and SIGTERM received meanwhile are passed on to it.
int launchModule(const std::string& program, const std::vector<std::string>& arguments,
                 const std::vector<std::string>& environment, std::string& error);
