#pragma once

#include <cstdint>

// The two attributes of the chart mode, as the palette keys address them.
enum Attribute : int32_t { Background = 0, Foreground = 1 };

// Colour numbers handed to the surface. In the chart mode colour 0 draws attribute 0 and every
// other number attribute 1, so the paper's 10 and the arm's erasing 1 are both the foreground.
enum ChartColour : int {
    Ink = 0,
    ForegroundColour = 1,
    ArmErase = 1,
    Paper = 10,
};
