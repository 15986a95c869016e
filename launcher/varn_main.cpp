// varn: starts the chart recorder module as the measurement suite does.
#include "host/base/ExitCodes.h"
#include "launcher/FoundTerminal.h"
#include "launcher/Launch.h"
#include "launcher/LauncherOptions.h"

#include <cerrno>
#include <climits>
#include <cstring>
#include <iostream>
#include <string>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace {

// The module built with this launcher, found from where this program is.
std::string moduleProgramPath(const std::string& program, std::string& error) {
    char self[PATH_MAX];
    const ssize_t length = ::readlink("/proc/self/exe", self, sizeof self - 1);
    if (length > 0) return moduleProgramBeside(std::string(self, size_t(length)), error, program);
    error = std::string("cannot tell where varn is (/proc/self/exe): ") + std::strerror(errno);
    return "";
}

} // namespace

int main(int argc, char** argv) {
    int exitCode = 0;
    const auto plan = planLaunch(argc, argv, std::cout, std::cerr, exitCode);
    if (!plan) return exitCode;
    std::vector<std::string> inherited;
    for (char** entry = environ; *entry != nullptr; ++entry)
        inherited.emplace_back(*entry);
    std::string error;
    // A headless build missing from an install leaves the run to chartrec.
    std::string module;
    if (headlessProgramSuffices(plan->machine, plan->arguments))
        module = moduleProgramPath(headlessModuleProgram, error);
    if (module.empty()) module = moduleProgramPath("chartrec", error);
    if (module.empty()) {
        std::cerr << "varn: " << error << '\n';
        return exitBadSettings;
    }
    int killedBy = 0;
    const FoundTerminal terminal; // as it is before the module can take it
    exitCode = launchModule(module, plan->arguments,
                            launcherEnvironment(inherited, encodeMachineOptions(plan->machine)),
                            error, killedBy);
    if (exitCode < 0) {
        std::cerr << "varn: " << error << '\n';
        return exitBadSettings;
    }
    if (killedBy != 0) {
        // The module gives back a terminal it took whenever it ends of itself, not when killed.
        terminal.giveBack();
        std::cerr << "varn: chartrec was ended by signal " << killedBy << " ("
                  << strsignal(killedBy) << ")\n";
    }
    return exitCode;
}
