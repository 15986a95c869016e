// varn's command line, one argument a line, and the key scripts in it.
#include "host/options/KeyScript.h"
#include "launcher/LauncherOptions.h"

#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::string error;
    parseKeyScript(text, error);

    std::vector<std::string> arguments{"varn"};
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);)
        if (line != "--list-inputs") arguments.push_back(line); // no sound devices opened here
    std::vector<const char*> argv;
    for (const std::string& argument : arguments)
        argv.push_back(argument.c_str());
    std::ostringstream out, err;
    int exitCode = 0;
    planLaunch(int(argv.size()), argv.data(), out, err, exitCode);
    return 0;
}
