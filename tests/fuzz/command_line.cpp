// The module's reading of its command line: commandLineText, numericValue and loadSettings.
#include "app/Startup.h"
#include "common/ProcessEnvironment.h"
#include "common/TextOps.h"
#include "support/TestMachine.h"

#include <cstddef>
#include <cstdint>

// Gives the input first to numericValue alone, then to a test machine as its command line, where
// loadSettings reads it; a ModuleError may end either reading, but the text DOS hands back must
// hold no carriage return.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    try {
        numericValue(text);
    } catch (const ModuleError&) {
    }
    TestMachine test(text);
    const std::string line = commandLineText(test.machine.dos);
    if (line.find('\r') != std::string::npos) __builtin_trap();
    try {
        loadSettings(*test.module);
    } catch (const ModuleError& error) {
        // Settings may be refused with one of these three codes; another one traps.
        if (error.code != ErrorCode::IllegalFunctionCall && error.code != ErrorCode::TypeMismatch &&
            error.code != ErrorCode::Overflow)
            __builtin_trap();
    }
    return 0;
}
