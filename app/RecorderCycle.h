#pragma once

#include "common/Module.h"

// The recorder's main loop: panel, then one pass per sample with the key controls, until Esc
// ends the module. Never returns.
[[noreturn]] void runRecorder(Module& module);
