#include "launcher/LauncherOptions.h"

#include "BuildConfig.h"
#include "host/base/ExitCodes.h"
#include "host/base/Parsing.h"
#include "host/base/Quoting.h"
#include "host/options/CommandTail.h"
#include "launcher/Launch.h"

#include <CLI/CLI.hpp>
#include <string>
#include <vector>

namespace {

// Help and version text must arrive: a full or closed standard output is a failure.
int printed(int exitCode, std::ostream& out, std::ostream& err) {
    if (out.flush()) return exitCode;
    err << "varn: cannot write to standard output\n";
    return exitHostFailure;
}

} // namespace

void describeLauncherOptions(CLI::App& app, TypedLauncherOptions& typed) {
    auto& [port, range, tail, machine, listInputs] = typed;
    app.description(
        "varn: starts the chart recorder module on its emulated PC, as the suite does.");
    app.set_version_flag("--version", std::string("varn ") + buildVersion);
    app.add_option(
        "--port", port,
        "base address written on the module's command line (0x220, 220h or decimal) [0x220]");
    app.add_option("--range", range, "input-range code: -2, -1, 0, +1 or +2 [0]");
    app.add_option("--tail", tail, "pass TEXT verbatim as the command line instead")
        ->type_name("TEXT");
    addMachineOptions(app, machine);
    app.add_flag("--list-inputs", listInputs, "list the capture devices and end");
    app.footer(std::string(exitCodesHelp));
}

std::optional<LaunchPlan> planLaunch(int argc, const char* const* argv, std::ostream& out,
                                     std::ostream& err, int& exitCode) {
    CLI::App app;
    TypedLauncherOptions typed;
    describeLauncherOptions(app, typed);
    auto& [port, range, tail, machine, listInputs] = typed;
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
    if (!checkMachineOptions(machine, MachineOptions{}, error)) return fail(error);

    const TailArguments tailArguments{port, range, tail, app.get_option("--tail")->count() > 0};
    const auto commandTail = commandTailFor(tailArguments, error);
    if (!commandTail) return fail(error);
    if (const std::string notice = placeCard(machine, tailArguments); !notice.empty())
        err << "varn: " << notice << '\n';

    for (const std::string* value : {&machine.input, &machine.keys, &machine.screenshot,
                                     &machine.record, &machine.roll, &machine.marks})
        if (value->find('\n') != std::string::npos)
            return fail("option values cannot hold line breaks");
    return LaunchPlan{{*commandTail}, machine};
}
