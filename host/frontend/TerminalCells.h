#pragma once

#include "host/frontend/TerminalRules.h"
#include "platform/video/Palette.h"

#include <cstdint>
#include <string>
#include <vector>

// One character cell as the terminal is to show it. Colours are 0xRRGGBB in 24-bit colour,
// palette numbers (16 to 255) in 256 colours.
struct TerminalCell {
    char32_t symbol = U' ';
    uint32_t foreground = 0, background = 0;
};

// Cells looking the same: a space shows only its background, a full block only its foreground.
bool sameLook(const TerminalCell& a, const TerminalCell& b);

// Writes the cells of `next` (`width` x `height`, rows top to bottom) that look different from
// those of `before` at `area`'s place on the terminal; all of them when `before` is empty. The
// pen is where the terminal's cursor and colours stand: it moves and recolours only as needed.
class CellPainter {
public:
    void paint(const std::vector<TerminalCell>& before, const std::vector<TerminalCell>& next,
               const CellArea& area, TerminalColours colours, std::string& out);
    // Someone else moved the cursor or changed the colours.
    void forget() { pen = {}; }

private:
    struct Pen {
        int row = -1, column = -1;
        uint32_t foreground = UINT32_MAX, background = UINT32_MAX;
    } pen;
};

// Moves a cell's colours (0xRRGGBB) onto the screen's `palette`: the converter blends colours
// where it scales, and the screen shows none but its own. A cell whose two colours were apart
// stays two-coloured, so that a thin line the blend stood for still shows.
void snapToPalette(TerminalCell& cell, const Rgb* palette, int count);

// The 256-colour palette's nearest colour to `colour`, among its 6x6x6 cube and its greys.
uint8_t nearestIndexed240(Rgb colour);
// A colour as cells hold it.
uint32_t cellColour(Rgb colour, TerminalColours colours);

// What a character of the PC's code page 437 looks like in Unicode.
char32_t codePage437(uint8_t character);

// UTF-8 of one code point.
void appendUtf8(char32_t symbol, std::string& out);
