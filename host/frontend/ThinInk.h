#pragma once

#include "host/frontend/TerminalCells.h"
#include "host/frontend/TerminalRules.h"
#include "platform/video/VideoAdapter.h"

#include <cstdint>
#include <optional>
#include <vector>

// Draws anew each of `cells` (`frame` in block symbols over `area`'s columns and rows, rows top to
// bottom, colours 0xRRGGBB) that loses a thin part of the frame's `ink` colour (where no ink is
// named, of a cell's minor colour, or a speck of its major one): a line or a mark of half a pixel
// or more that less than half shows in its colour. The cell then takes the two colours that cover
// most of its part of the frame, never a blend, and of the symbols that show each such part at
// least half in its colour, the one that draws the cell best; so a line thinner than a symbol's
// smallest part still shows in the cells it crosses, and cells without thin ink stay as they were.
void keepThinInk(const RgbFrame& frame, const CellArea& area, std::optional<uint32_t> ink,
                 std::vector<TerminalCell>& cells);
