#pragma once

#include "platform/VideoAdapter.h"

#include <string>

// Writes the frame as PNG or binary PPM, chosen by the file's extension. Returns false and
// says why in `error` when the file cannot be written whole.
bool writeScreenshot(const RgbFrame& frame, const std::string& path, std::string& error);
