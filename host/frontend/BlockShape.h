#pragma once

#include "host/frontend/TerminalCells.h"

#include <array>
#include <vector>

namespace blocks {

// A part of a cell's picture in one of its two colours, of pixels that touch (a side or a
// corner: a sloped line is one part), as its coverage of the cell's dots (0 to 1 a dot).
using DotCoverage = std::array<double, 64>;
struct Part {
    DotCoverage coverage{};
    double area = 0; // in dots
    bool minor = false;
};

// The shape for a cell of `minorColour`, covering `minor` of its dots, on `majorColour`: of those
// that lose the fewest of `parts` (less than half of a part shown in its colour), the one with the
// fewest dots drawn wrong.
TerminalCell bestShape(const DotCoverage& minor, const std::vector<Part>& parts,
                       uint32_t majorColour, uint32_t minorColour);

} // namespace blocks
