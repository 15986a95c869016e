#include "host/options/MachineOptions.h"

#include <CLI/CLI.hpp>

// Apart from the rest of the options so that builds without a command line (the web page) need
// no CLI11.
void addMachineOptionsHelp(CLI::App& app) {
    for (const MachineOptionSpelling& spelling : machineOptionSpellings())
        app.add_option(spelling.option, spelling.help)->type_name(spelling.value);
}
