#include "launcher/LauncherOptions.h"

#include "BuildConfig.h"
#include "host/base/ExitCodes.h"
#include "host/base/Quoting.h"
#include "host/options/CommandTail.h"
#include "host/options/OptionReader.h"
#include "launcher/Launch.h"

#include <CLI/CLI.hpp>
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Help and version text must arrive: a full or closed standard output is a failure.
int printed(std::ostream& out, std::ostream& err) {
    if (out.flush()) return 0;
    err << "varn: cannot write to standard output\n";
    return exitHostFailure;
}

// An argument that names an option: "--name", "--name=value", "-h"; a lone "-", "--" or a
// negative number is not one.
bool namesAnOption(std::string_view argument) {
    if (argument.size() < 2 || argument[0] != '-' || argument == "--") return false;
    return !(argument[1] >= '0' && argument[1] <= '9') && argument[1] != '.';
}

} // namespace

void describeLauncherOptions(CLI::App& app) {
    app.description(
        "varn: starts the chart recorder module on its emulated PC, as the suite does.");
    app.name("varn");
    app.set_version_flag("--version", "");
    app.add_option("--port", "base address written on the module's command line (0x220, 220h or "
                             "decimal) [0x220]")
        ->type_name("ADDR");
    app.add_option("--range", "input-range code: -2, -1, 0, +1 or +2 [0]")->type_name("CODE");
    app.add_option("--tail", "pass TEXT verbatim as the command line instead")->type_name("TEXT");
    addMachineOptionsHelp(app);
    app.add_flag("--list-inputs")->description("list the capture devices and end");
    app.footer(std::string(numbersHelp) + "\n\n" + std::string(exitCodesHelp));
}

namespace {

// The help: each option with what its value is, in one column.
std::string helpText() {
    CLI::App app;
    describeLauncherOptions(app);
    // Two spaces at least between an option's value and its help, however long the value.
    size_t widest = 0;
    for (const CLI::Option* option : app.get_options())
        widest = std::max(widest, option->get_name().size() + 1 + option->get_type_name().size());
    app.get_formatter()->column_width(widest + 4);
    return app.help();
}

} // namespace

std::optional<LaunchPlan> planLaunch(int argc, const char* const* argv, std::ostream& out,
                                     std::ostream& err, int& exitCode) {
    std::string port, range, tail;
    TypedMachineOptions machine;
    bool help = false, version = false, listInputs = false;
    std::vector<KnownOption> known{{"help", nullptr, &help},
                                   {"version", nullptr, &version},
                                   {"port", &port},
                                   {"range", &range},
                                   {"tail", &tail, nullptr, true}};
    for (const KnownOption& option : knownMachineOptions(machine))
        known.push_back(option);
    known.push_back({"list-inputs", nullptr, &listInputs});
    OptionReader reader(std::move(known), OptionStyle::Dashed, "; varn --help lists the options");

    // The first fault is the one reported; --help or --version anywhere still answer.
    std::string fault;
    for (int i = 1; i < argc; ++i) {
        const std::string_view argument = argv[i];
        std::string error;
        if (!namesAnOption(argument)) {
            error = "unexpected argument " + inQuotes(argument) +
                    "; varn takes options only, each value after its option's name";
        } else {
            const size_t equals = argument.find('=');
            const std::string_view name = argument.substr(0, equals);
            std::optional<std::string_view> value;
            if (equals != std::string_view::npos) value = argument.substr(equals + 1);
            const KnownOption* option = reader.find(name);
            // The next argument is the value, unless it is an option itself.
            if (option && option->value && !value && i + 1 < argc &&
                std::strncmp(argv[i + 1], "--", 2) != 0)
                value = argv[++i];
            reader.take(name, value, error);
        }
        if (fault.empty()) fault = error;
    }
    if (help) {
        out << helpText();
        exitCode = printed(out, err);
        return std::nullopt;
    }
    if (version) {
        out << "varn " << buildVersion << '\n';
        exitCode = printed(out, err);
        return std::nullopt;
    }

    const auto fail = [&](const std::string& message) -> std::optional<LaunchPlan> {
        err << "varn: " << message << '\n';
        exitCode = exitBadSettings;
        return std::nullopt;
    };
    if (!fault.empty()) return fail(fault);
    // The module's PC knows its capture devices: it lists them.
    if (listInputs) return LaunchPlan{{"--list-inputs"}, {}};
    // varn stands for the suite, whose screen the module finds.
    if (machine.screen.empty()) machine.screen = "suite";
    std::string error;
    if (!checkMachineOptions(machine, MachineOptions{}, error)) return fail(error);

    const TailArguments tailArguments{port, range, tail, reader.taken("tail")};
    const auto commandTail = commandTailFor(tailArguments, error);
    if (!commandTail) return fail(error);
    if (const std::string notice = placeCard(machine, tailArguments); !notice.empty())
        err << "varn: " << notice << '\n';

    for (const std::string* value : {&machine.input, &machine.keys, &machine.screenshot,
                                     &machine.record, &machine.roll, &machine.marks})
        if (value->find('\n') != std::string::npos)
            return fail("option values cannot hold line breaks");
    for (const std::string& value : machine.moreInputs)
        if (value.find('\n') != std::string::npos)
            return fail("option values cannot hold line breaks");
    return LaunchPlan{{*commandTail}, machine};
}
