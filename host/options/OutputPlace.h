#pragma once

#include <string>

// How a run writes an output file, which decides what must be writable before it starts.
enum class OutputWriting {
    InPlace,  // opened under its name at the start and written as the run goes (the sample log)
    Replaced, // written beside its name when the run ends, and renamed over it (screenshot, roll)
    Numbered, // files numbered after the name, each written so (the roll's PNG pages)
};

// Why the run could not write the output named `path` in the way `how` says, as the end of a
// message that starts with the option and the name (" is a folder"), or empty when it can.
// Checked by what is there now, before the run; nothing is made.
std::string outputPlaceFault(const std::string& path, OutputWriting how);
