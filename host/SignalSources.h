#pragma once

#include "platform/AnalogInput.h"

#include <memory>
#include <string>
#include <string_view>

// Opens what --input names:
//   raw:PATH   each conversion takes the next byte of the file, from the start again at its end
//   sine:HZ    a full-scale sine at HZ in emulated time
// Returns nullptr and says why in `error` when it cannot be opened.
std::unique_ptr<AnalogInput> openSignalSource(std::string_view spec, std::string& error);
