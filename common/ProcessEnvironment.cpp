/*
 * Reads the command tail and environment of the DOS process, and ends the program, plainly or
 * after an error report. reportError also leaves through endProgram, so the report and its key
 * wait come before the screen state is restored.
 */
#include "common/ProcessEnvironment.h"

#include "common/TextOps.h"

#include <cstdio>

std::string commandLineText(const DosProcess& dos) {
    std::string_view tail = dos.commandTail();
    // The length 2 keeps the zero byte in the set; with neither mark found, the whole tail stays.
    tail = tail.substr(0, tail.find_first_of(std::string_view("\r\0", 2)));
    const size_t first = tail.find_first_not_of(' ');
    return first == std::string_view::npos ? std::string() : upperCase(tail.substr(first));
}

std::string environmentValue(const DosProcess& dos, std::string_view name) {
    // The "=" must follow the name at once, so PATH does not match PATHEXT=; case counts.
    for (const std::string& entry : dos.environment())
        if (entry.size() > name.size() && entry.compare(0, name.size(), name) == 0 &&
            entry[name.size()] == '=')
            return entry.substr(name.size() + 1);
    return {};
}

void endProgram(Module& module) {
    module.surface.restoreScreenState();
    module.machine.dos.setBreakChecking(module.breakCheckingAtStart);
    module.machine.dos.terminate(0);
}

void reportError(Module& module, ErrorCode code) {
    DosProcess& dos = module.machine.dos;
    const auto address = static_cast<uint32_t>(module.at);
    char location[10];
    // Four digits, a colon and four digits fill the ten bytes exactly with the terminator.
    std::snprintf(location, sizeof location, "%04X:%04X", unsigned(address >> 16),
                  unsigned(address & 0xFFFF));
    std::string report = module.machine.video.cursorColumn() == 0 ? "" : "\r\n";
    report.append(errorText(code)).append(" in module ").append(moduleName);
    report.append(" at address ").append(location).append("\r\n");
    dos.writeStandardOutput(report);
    if (!dos.standardInputRedirected() && !dos.standardOutputRedirected()) {
        dos.writeStandardOutput("\r\nHit any key to return to system");
        dos.pause(500);
        module.machine.keyboard.discardTypeAhead();
        module.machine.keyboard.waitKey();
        dos.writeStandardOutput("\r\n");
    }
    endProgram(module);
}
