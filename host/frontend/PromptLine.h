#pragma once

#include "platform/video/VideoAdapter.h"

#include <string_view>

// Draws the host's prompt line over the bottom of `frame`, in the platform's 8x8 characters on
// a dark bar: as much of its end as the frame's width holds, where the typing is.
void drawPromptLine(RgbFrame& frame, std::string_view line);
