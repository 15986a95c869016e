#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// How a terminal front end draws the emulated screen.
enum class TerminalGraphics : uint8_t {
    Symbols, // Unicode block symbols, each cell a foreground and a background colour
    Sixel,   // DEC sixel images
    Kitty,   // the kitty graphics protocol
};
enum class TerminalColours : uint8_t {
    Truecolor,  // 24-bit colour
    Indexed240, // the 256-colour palette without its first 16, which themes change
};

// What the environment says of the terminal.
struct TerminalEnvironment {
    std::string term, colorTerm, kittyWindowId, tmux;
};

// What a terminal is taken to draw before it answered anything, conservatively: kitty graphics
// only in kitty itself (not through tmux or screen, which drop them), 24-bit colour only where
// COLORTERM or TERM says so; sixel only once the terminal says it draws them.
struct TerminalTraits {
    bool usable = true; // it moves its cursor and has colour: not "dumb", not unnamed
    TerminalGraphics graphics = TerminalGraphics::Symbols;
    TerminalColours colours = TerminalColours::Indexed240;
};
TerminalTraits terminalTraits(const TerminalEnvironment& environment);

// Where on the terminal a picture of the screen goes, in cells from 0.
struct CellArea {
    int column = 0, row = 0, columns = 1, rows = 1;
    friend bool operator==(const CellArea&, const CellArea&) = default;
};

// The largest area of `columns` x `rows` that shows a 4:3 screen at its shape, centred, for cells
// `cellAspect` times taller than wide. Images stay off the last row: a terminal scrolls when one
// touches it.
CellArea pictureArea(int columns, int rows, double cellAspect, TerminalGraphics graphics);

// Where a text screen of `textColumns` x `textRows` goes: centred where it fits; on a smaller
// terminal its top left, scrolled down as far as needed to show the cursor's row. `firstRow` is
// the text row shown at the area's top.
struct TextArea {
    CellArea area;
    int firstRow = 0;
    friend bool operator==(const TextArea&, const TextArea&) = default;
};
TextArea textArea(int columns, int rows, int textColumns, int textRows, int cursorRow);

// A line of a screen the host draws (HostScreen) as the terminal lays it out: a band of picture
// `height` pixels tall, or a line of words (`empty` when it has none).
struct ScreenLineShape {
    bool picture = false;
    int height = 8;
    bool empty = false;
};
// The terminal rows each line takes: one for each line of words that has any, the rest shared
// among the bands of picture by their heights, at least one each. Where rows are too few, lines
// of words go from the bottom up, then bands. 0 for a line not shown.
std::vector<int> hostScreenRows(const std::vector<ScreenLineShape>& lines, int rows);

// Frames for a slow link: no sooner than `framePeriod` after the last one, and not while the last
// one is still on its way (the terminal, or the link to it, has not taken all of it).
double framePeriod(TerminalGraphics graphics);
bool frameDue(bool changed, double now, double lastFrame, TerminalGraphics graphics,
              size_t bytesUnsent);
