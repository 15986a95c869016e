#pragma once

#include "platform/VideoAdapter.h"

#include <string>

// Writes the frame as PNG or binary PPM, chosen by the file's extension, complete or not at all:
// it is written beside the file under a temporary name and renamed over it once whole. Returns
// false and says why in `error` when that fails; a file already there is then left as it was.
bool writeScreenshot(const RgbFrame& frame, const std::string& path, std::string& error);

// The same under a new name: `stem` + ".png", or `stem` + "-2.png" and on when that is taken;
// never replaces a file. Returns the name written, or empty with the reason in `error`.
std::string writeNewScreenshot(const RgbFrame& frame, const std::string& stem, std::string& error);
