#pragma once

#include "app/CodeAddress.h"
#include "app/ModuleError.h"
#include "app/RecorderState.h"
#include "display/DisplaySurface.h"
#include "platform/Machine.h"

#include <string_view>

// The module as loaded on the emulated PC: its variables, its scroll buffer, the surface it
// draws through, and the address of the step it is at.
struct Module {
    explicit Module(Machine& machine) : pc(machine), surface(machine.video) {}

    Machine& pc;
    DisplaySurface surface;
    RecorderState state;
    ScrollBuffer scrollBuffer{};
    CodeAddress at = CodeAddress::StartupNoteScreen;
    bool breakCheckingAtStart = true;
};

// The module's name in error reports: eight characters, blank-padded.
inline constexpr std::string_view moduleName = "CHARTREC";
static_assert(moduleName.size() == 8);

// Runs the module from load to program end; returns the exit code.
int runModule(Module& module);
