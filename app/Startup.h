#pragma once

#include "app/Module.h"

#include <string_view>

// The 39-character banner of the refusal: product, maker, year.
inline constexpr std::string_view bannerLine = "CHARTREC Chart Recorder (C)1995 Varnlab";
static_assert(bannerLine.size() == 39);

// Returns only when the launcher started the module; otherwise refuses and ends it.
void launchGuard(Module& module);
// Ports, gain, offset and paper speed from the command line.
void loadSettings(Module& module);
