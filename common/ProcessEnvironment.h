#pragma once

#include "common/Module.h"
#include "common/ModuleError.h"

#include <string>
#include <string_view>

// The command tail as the module reads it: leading spaces dropped (a leading tab stays), up to
// the end marker (carriage return or zero byte), letters upper-cased.
std::string commandLineText(const DosProcess& dos);

// The value of the first environment entry that begins with exactly `name` and "=".
std::string environmentValue(const DosProcess& dos, std::string_view name);

// Program end with exit code 0: the start-up screen state back, break checking as found.
[[noreturn]] void endProgram(Module& module);

// Stops the module with the error report for `code` at the current address, then ends it.
[[noreturn]] void reportError(Module& module, ErrorCode code);
