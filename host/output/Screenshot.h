#pragma once

#include "platform/VideoAdapter.h"

#include <ostream>
#include <string>

// Writes the frame as PNG or binary PPM, chosen by the file's extension. Returns false and
// says why in `error` when the file cannot be written whole.
bool writeScreenshot(const RgbFrame& frame, const std::string& path, std::string& error);

// The screenshot hotkey's file: chartrec-YYYYMMDD-HHMMSS.png in the current folder. Says on
// `notices` (when given) what was written, or why nothing was.
void saveDatedScreenshot(const RgbFrame& frame, std::ostream* notices);
