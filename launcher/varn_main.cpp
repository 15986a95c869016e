// varn: starts the chart recorder module as the measurement suite does.
#include "BuildConfig.h"
#include "host/AudioCapture.h"
#include "host/HostOptions.h"
#include "host/Parsing.h"
#include "host/RecorderRun.h"
#include "host/WindowFrontEnd.h"
#include "launcher/Launch.h"

#include <CLI/CLI.hpp>
#include <climits>
#include <iostream>
#include <string>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace {

std::string moduleProgramPath() {
    char self[PATH_MAX];
    const ssize_t length = ::readlink("/proc/self/exe", self, sizeof self - 1);
    if (length <= 0) return "chartrec";
    std::string path(self, size_t(length));
    return path.substr(0, path.rfind('/') + 1) + "chartrec";
}

std::optional<int> parseRange(const std::string& text) {
    static const std::vector<std::pair<std::string, int>> codes{
        {"-2", -2}, {"-1", -1}, {"0", 0}, {"+0", 0}, {"1", 1}, {"+1", 1}, {"2", 2}, {"+2", 2}};
    for (const auto& [name, value] : codes)
        if (text == name) return value;
    return std::nullopt;
}

} // namespace

int main(int argc, char** argv) {
    CLI::App app{"varn: starts the chart recorder module on its emulated PC, as the suite does."};
    app.set_version_flag("--version", std::string("varn ") + buildVersion);
    std::string port, range, tail;
    app.add_option(
        "--port", port,
        "base address written on the module's command line (0x220, 220h or decimal) [0x220]");
    app.add_option("--range", range, "input-range code: -2, -1, 0, +1 or +2 [0]");
    app.add_option("--tail", tail, "pass TEXT verbatim as the command line instead")
        ->type_name("TEXT");
    MachineArguments machine;
    addMachineOptions(app, machine);
    bool listInputs = false;
    app.add_flag("--list-inputs", listInputs, "list the capture devices and end");
    app.footer("Exit codes: the module's own 0, 1 when a screenshot cannot be written, 2 for bad\n"
               "options, 128+N when stopped by signal N.");
    try {
        app.parse(argc, argv);
    } catch (const CLI::CallForHelp& help) {
        return app.exit(help);
    } catch (const CLI::CallForVersion& version) {
        return app.exit(version);
    } catch (const CLI::ParseError& failure) {
        std::cerr << "varn: " << failure.what() << '\n';
        return exitBadSettings;
    }

    const auto fail = [](const std::string& message) {
        std::cerr << "varn: " << message << '\n';
        return exitBadSettings;
    };
    std::string error;
    if (listInputs) {
        std::vector<std::string> devices;
        if (!listCaptureDevices(devices, error)) return fail(error);
        for (const std::string& device : devices)
            std::cout << "capture:" << device << '\n';
        if (devices.empty()) std::cerr << "varn: no capture devices\n";
        return 0;
    }
    HostOptions defaults;
    defaults.screen = "suite"; // varn stands for the suite, whose screen the module finds
    if (!checkMachineOptions(machine, defaults, error)) return fail(error);
    if (machine.screen.empty()) machine.screen = defaults.screen;
    if (machine.input.empty()) machine.input = defaults.input;

    std::string commandTail = tail;
    if (!app.get_option("--tail")->count()) {
        const auto base = parseAddress(port.empty() ? "0x220" : port);
        if (!base || *base > 999)
            return fail("--port '" + port +
                        "' must be an address the command line holds in three "
                        "decimal digits (0 to 999, 0x3E7)");
        const auto code = parseRange(range.empty() ? "0" : range);
        if (!code) return fail("--range '" + range + "' is not -2, -1, 0, +1 or +2");
        commandTail = *launcherCommandTail(*base, *code);
    } else if (!port.empty() || !range.empty()) {
        return fail("--tail replaces the whole command line: give it without --port and --range");
    }

    if (machine.video.empty()) {
        machine.video = WindowFrontEnd::displayAvailable() ? "window" : "headless";
        if (machine.video == "headless")
            std::cerr << "varn: no display could be opened; running headless (--video headless)\n";
    }
    for (const std::string* value :
         {&machine.input, &machine.keys, &machine.screenshot, &machine.record})
        if (value->find('\n') != std::string::npos)
            return fail("option values cannot hold line breaks");
    std::vector<std::string> inherited;
    for (char** entry = environ; *entry != nullptr; ++entry)
        inherited.emplace_back(*entry);
    const int exitCode =
        launchModule(moduleProgramPath(), commandTail,
                     launcherEnvironment(inherited, encodeMachineArguments(machine)), error);
    if (exitCode < 0) return fail(error);
    return exitCode;
}
