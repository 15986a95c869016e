// The video BIOS's text output: teletype, the text window's scroll, clearing.
#include "platform/video/Glyphs.h"
#include "platform/video/VideoAdapter.h"

#include <algorithm>

namespace {

// The attribute BIOS text output draws with in each graphics mode: the brightest one.
uint8_t textAttribute(const VideoMode& mode) {
    // Attributes count from 0, so the two of 640x200 give 1 and the sixteen of 640x480 give 15.
    return uint8_t(mode.attributes - 1);
}

} // namespace

void VideoAdapter::teletype(uint8_t character, bool echo) {
    // Counted before the switch, since CR and backspace return early and yet move the cursor.
    graphics.countChange();
    const bool echoing = echo && !screen.mode->graphics;
    const auto passOn = [this, echoing](char c) {
        if (echoing) link.host->textWritten(std::string_view(&c, 1));
    };
    switch (character) {
    case '\r': screen.cursorColumn = 0; return;
    case '\n':
        lineFeed();
        passOn('\n');
        return;
    case '\a': return;
    case '\b': screen.cursorColumn = std::max(0, screen.cursorColumn - 1); return;
    default: break;
    }
    drawCharacter(screen.cursorRow, screen.cursorColumn, character);
    passOn(char(character));
    // The wrap happens as soon as the last column is filled, not at the next character, so an LF
    // sent right after it moves down a second line.
    if (++screen.cursorColumn == screen.columns) {
        screen.cursorColumn = 0;
        lineFeed();
        passOn('\n');
    }
}

void VideoAdapter::lineFeed() {
    // With 25 rows, a line feed on row 23 scrolls and leaves the cursor there. On row 24, outside
    // the window, nothing moves.
    if (screen.cursorRow == windowBottom())
        scrollWindowUp();
    else if (screen.cursorRow < screen.rows - 1)
        ++screen.cursorRow;
}

void VideoAdapter::drawCharacter(int row, int column, uint8_t character) {
    if (!screen.mode->graphics) {
        // Attribute 7 goes in the high byte whatever the cell held before: 'A' is stored as
        // 0x0741.
        cells[size_t(row) * size_t(screen.columns) + size_t(column)] = uint16_t(0x0700 | character);
        return;
    }
    const int cellWidth = screen.mode->width / screen.columns;
    const uint8_t ink = textAttribute(*screen.mode);
    for (int y = 0; y < screen.cellHeight; ++y) {
        const uint8_t bits = glyphRow(character, y, screen.cellHeight);
        for (int x = 0; x < cellWidth; ++x) {
            const bool set = (bits >> (7 - x * 8 / cellWidth)) & 1;
            // Pixels outside the glyph's strokes are written as 0, so the character replaces what
            // was in the cell.
            graphics.setPixel(column * cellWidth + x, row * screen.cellHeight + y, set ? ink : 0);
        }
    }
}

void VideoAdapter::scrollWindowUp() {
    const int bottom = windowBottom();
    if (!screen.mode->graphics) {
        auto first = cells.begin();
        std::copy(first + screen.columns, first + (bottom + 1) * screen.columns, first);
    } else {
        const int rowHeight = screen.cellHeight;
        // The area includes the bottom line, whose pixels are moved up as well: bottom 23 with
        // 8-row cells gives pixel rows 0 to 191.
        graphics.write({0, 0, screen.mode->width - 1, (bottom + 1) * rowHeight - 1})
            .copyRowsUp(rowHeight, 0, bottom * rowHeight);
    }
    // The bottom line still holds the text that was just copied up from it.
    clearTextRows(bottom, bottom);
}

void VideoAdapter::clearTextRows(int firstRow, int lastRow) {
    if (!screen.mode->graphics) {
        std::fill(cells.begin() + firstRow * screen.columns,
                  cells.begin() + (lastRow + 1) * screen.columns, blankCell);
        return;
    }
    // Both ends are inclusive: text row 23 with 16-row cells covers pixel rows 368 to 383.
    const int top = firstRow * screen.cellHeight, bottom = (lastRow + 1) * screen.cellHeight - 1;
    graphics.write({0, top, screen.mode->width - 1, bottom}).clearRows(top, bottom);
}

void VideoAdapter::clearScreen() {
    if (screen.mode->graphics) {
        graphics.clear();
    } else {
        // In a text mode clearTextRows writes only to the cells, which counts nothing, so the
        // change is counted here.
        graphics.countChange();
        clearTextRows(0, screen.rows - 1);
    }
    screen.cursorRow = 0;
    screen.cursorColumn = 0;
}

void VideoAdapter::clearTextWindow() {
    graphics.countChange();
    // The last grid row lies below the window and keeps its contents.
    clearTextRows(0, windowBottom());
    screen.cursorRow = 0;
    screen.cursorColumn = 0;
}
