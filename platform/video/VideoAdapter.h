#pragma once

#include "platform/MachineHost.h"
#include "platform/video/GraphicsMemory.h"
#include "platform/video/Palette.h"
#include "platform/video/VideoModes.h"
#include "platform/video/VideoShortcuts.h"

#include <array>
#include <cstdint>
#include <vector>

// A frame as it leaves the emulated PC: 3 bytes (R, G, B) per pixel, rows top to bottom.
struct RgbFrame {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> pixels;
};

// The display adapter and its video BIOS. Graphics modes keep their pixels in graphics memory;
// text modes keep a buffer of character and attribute cells. The adapter carries the shortcuts
// it was made with, for graphics memory and for whoever draws lines into it.
class VideoAdapter {
public:
    VideoAdapter(HostLink& link, AdapterKind kind = AdapterKind::Vga,
                 VideoShortcuts shortcuts = videoShortcutsFromEnvironment());
    VideoAdapter(const VideoAdapter&) = delete;
    VideoAdapter& operator=(const VideoAdapter&) = delete;

    const VideoShortcuts& shortcuts() const { return drawing; }
    bool hasPaletteRegisters() const;

    // BIOS mode set: blanks the screen, loads the default palette, homes the cursor.
    // Returns false when this adapter cannot show the mode.
    bool setMode(uint8_t number);
    // BIOS 8x8 character set load in a graphics mode: sets the mode up again with
    // height / 8 text rows. Returns false where the mode has no such text size.
    bool loadGraphicsFont8x8();
    bool setPaletteRegister(int attribute, uint8_t value);
    void loadDefaultPalette();

    // Text services; rows and columns count from 0 here, as the BIOS counts them.
    void setCursor(int row, int column);
    // BIOS teletype output: draws at the cursor and moves it; CR and LF as a terminal does.
    // A line feed on the bottom row of the text window scrolls the window up one line.
    // In a text mode each character is passed on to the host when `echo` is set.
    void teletype(uint8_t character, bool echo = true);
    void clearScreen();
    void clearTextWindow();

    const VideoMode& mode() const { return *screen.mode; }
    int columns() const { return screen.columns; }
    int rows() const { return screen.rows; }
    int cellHeight() const { return screen.cellHeight; }
    int cursorRow() const { return screen.cursorRow; }
    int cursorColumn() const { return screen.cursorColumn; }
    // Text rows 0 .. windowBottom() scroll; the last grid row lies outside the window.
    int windowBottom() const { return screen.rows - 2; }
    uint8_t paletteRegister(int attribute) const { return screen.palette[attribute & 15]; }

    // BIOS read and write of a dot in a graphics mode; the point lies on the screen.
    uint8_t pixel(int x, int y) const { return graphics.pixel(x, y); }
    void setPixel(int x, int y, uint8_t attribute) { graphics.setPixel(x, y, attribute); }
    GraphicsMemory& graphicsMemory() { return graphics; }
    const GraphicsMemory& graphicsMemory() const { return graphics; }

    // Text memory: character in the low byte, attribute in the high byte.
    uint16_t textCell(int row, int column) const {
        return cells[size_t(row) * size_t(screen.columns) + size_t(column)];
    }

    // The screen in its displayed colours, at the mode's native size.
    void render(RgbFrame& frame) const;
    // The colour attribute `attribute` shows now.
    Rgb attributeColour(int attribute) const;

    // Counts every change that may alter what the screen shows (memory written, palette, mode,
    // cursor): a front end redraws only when it moved.
    uint64_t changeCount() const { return graphics.changeCount(); }

private:
    struct Screen {
        const VideoMode* mode = nullptr;
        int columns = 0;
        int rows = 0;
        int cellHeight = 0;
        int cursorRow = 0;
        int cursorColumn = 0;
        std::array<uint8_t, 16> palette{};
    };

    static constexpr uint16_t blankCell = 0x0720; // a space in light grey on black

    void applyMode(const VideoMode& mode, int cellHeight);
    void drawCharacter(int row, int column, uint8_t character);
    void lineFeed();
    void scrollWindowUp();
    void clearTextRows(int firstRow, int lastRow);

    HostLink& link;
    AdapterKind adapterKind;
    VideoShortcuts drawing;
    Screen screen;
    GraphicsMemory graphics;
    std::vector<uint16_t> cells;
};
