#include "host/options/MachineOptions.h"

#include <CLI/CLI.hpp>
#include <algorithm>

// Apart from the rest of the options so that builds without a command line (the web page) need
// no CLI11.
void addMachineOptions(CLI::App& app, TypedMachineOptions& typed) {
    for (const MachineOptionSpelling& spelling : machineOptionSpellings())
        app.add_option(spelling.option, typed.*spelling.field, spelling.help);
}

bool noEmptyValues(const CLI::App& app, std::string& error,
                   std::initializer_list<std::string_view> mayBeEmpty) {
    for (const CLI::Option* option : app.get_options()) {
        if (option->count() == 0 || option->get_type_size_max() == 0) continue;
        if (std::find(mayBeEmpty.begin(), mayBeEmpty.end(), option->get_name()) != mayBeEmpty.end())
            continue;
        for (const std::string& value : option->results())
            if (value.empty()) {
                error = option->get_name() + " needs a value";
                return false;
            }
    }
    return true;
}
