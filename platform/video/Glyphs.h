#pragma once

#include <array>
#include <cstdint>

// The adapter's character sets: 8x8 cells for the 200-line modes and 60-row text,
// 8x16 cells for 30-row and 25-row text at 400 or more lines.
const std::array<uint8_t, 8>& glyph8x8(uint8_t character);

// One row of a glyph in a cell of the given height (8 or 16); bit 7 is the leftmost pixel.
uint8_t glyphRow(uint8_t character, int row, int cellHeight);
