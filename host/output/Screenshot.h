#pragma once

#include "platform/video/VideoAdapter.h"

#include <ostream>
#include <string>

// Writes the frame as PNG or binary PPM, chosen by the file's extension, complete or not at all:
// it is written beside the file under a temporary name and renamed over it once whole. Returns
// false and says why in `error` when that fails; a file already there is then left as it was.
bool writeScreenshot(const RgbFrame& frame, const std::string& path, std::string& error);

// The screenshot hotkey's file: chartrec-YYYYMMDD-HHMMSS.png in the current folder, or -2, -3
// and on after the name when it is taken (a file is never replaced). Says on `notices` (when
// given) what was written, or why nothing was.
void saveDatedScreenshot(const RgbFrame& frame, std::ostream* notices);

// The same under a given stem: `stem` + ".png", or `stem` + "-2.png" and on when that is taken.
// Returns the name written, or empty with the reason in `error`.
std::string writeNewScreenshot(const RgbFrame& frame, const std::string& stem, std::string& error);
