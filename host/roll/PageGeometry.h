#pragma once

#include "host/roll/PageDrawing.h"

// Where things stand on a page of the roll: A4 landscape, in points.
namespace sheet {

inline constexpr double width = 842, height = 595, margin = 28;
inline constexpr double headerBaseline = 29, footerBaseline = 579, footerSize = 7.5;
inline constexpr double rowsTop = 34, rowPitch = 66.5;
// Across a row: its start's times, the paper, the scale of the input.
inline constexpr double stripLeft = margin + 88, stripRight = width - margin - 16;
inline constexpr double stripWidth = stripRight - stripLeft;
inline constexpr int dotsPerRow = int(stripWidth * 2); // two dots a point: 144 dots an inch
// Down a row, from its top: the lanes of event labels, the paper (a dot a roll row at 144 dots
// an inch), the time ticks and their labels.
inline constexpr int laneCount = 3;
inline constexpr double laneSize = 6, lanePitch = 7.1;
inline constexpr double stripTop = 22.5, stripHeight = 36.5;
inline constexpr double tickLength = 1.2, tickSize = 5.5;
inline constexpr double scaleSize = 5;

inline constexpr InkColour black{0, 0, 0}, grey{0.55, 0.55, 0.55}, gridColour{0.78, 0.84, 0.93},
    markColour{0.8, 0.05, 0.05}, speedColour{0.05, 0.25, 0.8}, rateColour{0.0, 0.5, 0.2},
    mixedColour{0.35, 0.35, 0.35};

// The top of row `slot` (0 to 7) of a page.
inline double rowTop(int slot) {
    return rowsTop + slot * rowPitch;
}

} // namespace sheet
