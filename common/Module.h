#pragma once

#include "common/CodeAddress.h"
#include "common/DisplaySurface.h"
#include "common/RecorderState.h"
#include "platform/Machine.h"

#include <string_view>

// The module as loaded on the emulated PC: its variables, its scroll buffer, the surface it
// draws through, and the address of the step it is at.
struct Module {
    explicit Module(Machine& pc) : machine(pc), surface(pc.video) {}

    Machine& machine;
    DisplaySurface surface;
    RecorderState state;
    ScrollBuffer scrollBuffer{};
    CodeAddress at = CodeAddress::StartupNoteScreen;
    bool breakCheckingAtStart = true;
};

// The module's name in error reports: eight characters, blank-padded.
inline constexpr std::string_view moduleName = "CHARTREC";
static_assert(moduleName.size() == 8);
