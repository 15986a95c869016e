// chartrec: the chart recorder module on its emulated PC. Its arguments are the DOS command
// tail; the launcher passes the emulated PC's settings in CHARTREC_PC.
#include "BuildConfig.h"
#include "host/RecorderRun.h"
#include "host/base/ExitCodes.h"
#include "host/base/Signals.h"
#include "host/options/MachineOptions.h"
#include "host/sources/AudioDeviceInput.h"

#include <cstdlib>
#include <iostream>
#include <string>
#include <string_view>
#include <vector>

// The POSIX list of "NAME=value" strings, ended by a null pointer.
extern char** environ;

namespace {

constexpr std::string_view usage =
    "Usage: chartrec [COMMAND TAIL...]\n"
    "       chartrec --list-inputs | --help | --version\n"
    "\n"
    "The chart recorder module. It is started by the launcher, varn, which sets PROMPT to the\n"
    "launcher token and writes the command tail; started any other way it says why it will not\n"
    "run and ends. Its arguments, joined by single spaces, are the DOS command tail.\n"
    "The emulated PC's settings come from the environment variable CHARTREC_PC, one option\n"
    "and one value per line, with the options of 'varn --help' (--card, --input, --rate,\n"
    "--video, --samples, --duration, --keys, --record, --screenshot, --screen, --adapter,\n"
    "--roll, --roll-layout, --roll-row, --marks).\n"
    "\n";

// The sound input devices, one "capture:NAME" line each, as --input takes them.
int listInputs() {
    std::vector<std::string> devices;
    std::string error;
    // Failing to list the devices is an error, but finding none is not: standard output then stays
    // empty, the note goes to standard error and the exit code is 0.
    if (!listAudioInputDevices(devices, error)) {
        std::cerr << "chartrec: " << error << '\n';
        return exitBadSettings;
    }
    for (const std::string& device : devices)
        std::cout << "capture:" << device << '\n';
    if (devices.empty()) std::cerr << "chartrec: no capture devices\n";
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    const std::vector<std::string> arguments(argv + 1, argv + argc);
    // These options count only as the sole argument. With anything beside them they are part of
    // the command tail, so "--help X" is passed on as text.
    if (arguments.size() == 1 && (arguments[0] == "--help" || arguments[0] == "--version")) {
        if (arguments[0] == "--help")
            std::cout << usage << exitCodesHelp << '\n';
        else
            std::cout << "chartrec " << buildVersion << '\n';
        // Output may still sit in the buffer, so only the flush shows whether it could be written,
        // for instance to a full disk.
        if (std::cout.flush()) return 0;
        std::cerr << "chartrec: cannot write to standard output\n";
        return exitHostFailure;
    }
    if (arguments.size() == 1 && arguments[0] == "--list-inputs") return listInputs();
    std::string tail;
    for (size_t i = 0; i < arguments.size(); ++i)
        tail += (i == 0 ? "" : " ") + arguments[i];
    // The whole environment goes to the run, PROMPT with the launcher token included.
    std::vector<std::string> environment;
    for (char** entry = environ; *entry != nullptr; ++entry)
        environment.emplace_back(*entry);

    TypedMachineOptions typed;
    std::string error;
    // A null pointer means that the variable is not set, which is how a start by hand is told
    // below. A variable that is set but empty still counts as a start by the launcher.
    const char* settings = std::getenv(machineOptionsVariable);
    if (settings != nullptr && !decodeMachineOptions(settings, typed, error)) {
        std::cerr << "chartrec: " << error << '\n';
        return exitBadSettings;
    }
    // Started by hand, the recorder charts its test signal headless unless told otherwise.
    MachineOptions defaults;
    // Nothing was decoded in this case, so `typed` is still as constructed and these defaults are
    // what the check has to go on.
    if (settings == nullptr) {
        defaults.input.kind = InputKind::Sine;
        defaults.input.description = "sine:1";
        defaults.input.number = 1;
        defaults.video = VideoChoice::Headless;
    }
    // Both ways of starting pass through this check, and the run begins only with options that it
    // returned.
    const auto options = checkMachineOptions(typed, defaults, error);
    if (!options) {
        std::cerr << "chartrec: " << error << '\n';
        return exitBadSettings;
    }
    // The handlers come before the watch on the parent, because the parent's end arrives as a stop
    // signal: it is then noted and the run can complete its files, where the default action would
    // kill the process.
    installStopSignalHandlers();
    // Started by the launcher, the module ends with it, however it ends.
    if (settings != nullptr) stopWhenParentEnds();
    return runRecorderMachine(*options, tail, environment, std::cout, std::cerr);
}
