#pragma once

#include "platform/video/VideoAdapter.h"

#include <array>
#include <cstdint>
#include <map>
#include <vector>

// Reads a graphics screen that holds nothing but the video BIOS's characters (an error report
// written over the suite's 640x480 screen) back as text cells, so that a terminal can show it as
// text rather than as a picture of small dots. A cell of the mode's text grid is a character
// when its dots are exactly that character's glyph, in one attribute on attribute 0 (the
// background BIOS output leaves); a blank cell is a space.
class ScreenTextReader {
public:
    ScreenTextReader();

    // The screen's cells as a text mode keeps them (character in the low byte, the ink's
    // attribute in the high byte), row by row; false, leaving `cells` unspecified, when any
    // cell is not a character or the screen is a text mode.
    bool read(const VideoAdapter& video, std::vector<uint16_t>& cells) const;

private:
    using Dots = std::array<uint8_t, 16>; // a cell's rows, bit 7 leftmost
    // For each cell height the BIOS draws (8 and 16 rows), the character of each glyph.
    std::map<int, std::map<Dots, uint8_t>> glyphs;
};
