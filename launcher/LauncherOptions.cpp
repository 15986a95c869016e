#include "launcher/LauncherOptions.h"

#include "BuildConfig.h"
#include "host/base/ExitCodes.h"
#include "host/base/Parsing.h"
#include "host/base/Quoting.h"
#include "launcher/Launch.h"

#include <CLI/CLI.hpp>
#include <string>
#include <vector>

namespace {

std::optional<int> parseRange(const std::string& text) {
    static const std::vector<std::pair<std::string, int>> codes{
        {"-2", -2}, {"-1", -1}, {"0", 0}, {"+0", 0}, {"1", 1}, {"+1", 1}, {"2", 2}, {"+2", 2}};
    for (const auto& [name, value] : codes)
        if (text == name) return value;
    return std::nullopt;
}

// Help and version text must arrive: a full or closed standard output is a failure.
int printed(int exitCode, std::ostream& out, std::ostream& err) {
    if (out.flush()) return exitCode;
    err << "varn: cannot write to standard output\n";
    return exitHostFailure;
}

// The card sits where the module is told to look, unless --card says otherwise; where they
// differ, the module hears no card, and the user should know.
void placeCard(MachineArguments& machine, const std::string& port, unsigned moduleBase,
               std::ostream& err) {
    if (machine.card.empty() && !port.empty()) machine.card = port;
    const auto card = machine.card.empty()     ? std::optional<uint32_t>(0x220)
                      : machine.card == "none" ? std::nullopt
                                               : parseAddress(machine.card);
    if (card && *card == moduleBase) return;
    char where[48] = "--card none";
    if (card) std::snprintf(where, sizeof where, "the card is at 0x%X", unsigned(*card));
    char message[160];
    std::snprintf(message, sizeof message,
                  "varn: no card answers at the module's port 0x%X (%s); the module will hear "
                  "no card\n",
                  moduleBase, where);
    err << message;
}

} // namespace

std::optional<LaunchPlan> planLaunch(int argc, const char* const* argv, std::ostream& out,
                                     std::ostream& err, int& exitCode) {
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
    app.footer("Exit codes: the module's own 0; 1 when the sample log or the screenshot cannot be\n"
               "written; 2 for bad options; 3 when the window was closed; 128+N after signal N.");
    try {
        app.parse(argc, argv);
    } catch (const CLI::CallForHelp& help) {
        exitCode = printed(app.exit(help, out, err), out, err);
        return std::nullopt;
    } catch (const CLI::CallForVersion& version) {
        exitCode = printed(app.exit(version, out, err), out, err);
        return std::nullopt;
    } catch (const CLI::ParseError& failure) {
        err << "varn: " << withoutControls(failure.what()) << '\n';
        exitCode = exitBadSettings;
        return std::nullopt;
    }

    const auto fail = [&](const std::string& message) -> std::optional<LaunchPlan> {
        err << "varn: " << message << '\n';
        exitCode = exitBadSettings;
        return std::nullopt;
    };
    std::string error;
    // An empty tail is a command line too; an empty value of anything else is a mistake.
    if (!noEmptyValues(app, error, {"--tail"})) return fail(error);
    // The module's PC knows its capture devices: it lists them.
    if (listInputs) return LaunchPlan{{"--list-inputs"}, {}};
    // varn stands for the suite, whose screen the module finds.
    if (machine.screen.empty()) machine.screen = "suite";
    if (!checkMachineOptions(machine, HostOptions{}, error)) return fail(error);

    std::string commandTail = tail;
    if (!app.get_option("--tail")->count()) {
        const auto base = parseAddress(port.empty() ? "0x220" : port);
        if (!base || *base > 999)
            return fail("--port " + inQuotes(port) +
                        " must be an address the command line holds in three "
                        "decimal digits (0 to 999, 0x3E7)");
        const auto code = parseRange(range.empty() ? "0" : range);
        if (!code) return fail("--range " + inQuotes(range) + " is not -2, -1, 0, +1 or +2");
        commandTail = *launcherCommandTail(*base, *code);
        placeCard(machine, port, *base, err);
    } else if (!port.empty() || !range.empty()) {
        return fail("--tail replaces the whole command line: give it without --port and --range");
    }

    for (const std::string* value : {&machine.input, &machine.keys, &machine.screenshot,
                                     &machine.record, &machine.roll, &machine.marks})
        if (value->find('\n') != std::string::npos)
            return fail("option values cannot hold line breaks");
    return LaunchPlan{{commandTail}, machine};
}
