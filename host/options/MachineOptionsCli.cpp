#include "host/options/HostOptions.h"

#include <CLI/CLI.hpp>

// Apart from the rest of the options so that builds without a command line (the web page) need
// no CLI11.
void addMachineOptions(CLI::App& app, MachineArguments& arguments) {
    for (const MachineOptionName& name : machineOptionNames())
        app.add_option(name.option, arguments.*name.field, name.help);
}
