#pragma once

#include "platform/MachineHost.h"
#include "platform/video/ColumnStore.h"
#include "platform/video/Palette.h"
#include "platform/video/VideoModes.h"

#include <array>
#include <cstdint>
#include <span>
#include <vector>

// A frame as it leaves the emulated PC: 3 bytes (R, G, B) per pixel, rows top to bottom.
struct RgbFrame {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> pixels;
};

// How the adapter keeps graphics memory. Plain: the packed plane alone, every operation on it as
// it comes. Fast: a band that moves left, and is written a column at a time, is kept column by
// column (a ColumnStore) and a copy of it may stay held there; the plane gets those pixels back
// before anything reads it, so that both show the same pixels at every moment.
enum class VideoEngine : uint8_t { Plain, Fast };

// Fast, unless the environment sets CHARTREC_PLAIN_VIDEO (to compare the two on a whole run).
VideoEngine videoEngineFromEnvironment();

class VideoAdapter;

// Memory that a copy of a rectangle of graphics memory goes into, as rows of packed pixels. The
// adapter may keep the copy held in its own store and write it here only when it has to: before
// the store's pixels change, and at settle(), which everything that reads these bytes calls
// first.
class CopyTarget {
public:
    explicit CopyTarget(std::span<uint8_t> bytes) : memory(bytes) {}
    CopyTarget(const CopyTarget&) = delete;
    CopyTarget& operator=(const CopyTarget&) = delete;
    ~CopyTarget();

    // Writes a copy the adapter still holds; afterwards the bytes are the copy's.
    void settle() const;

private:
    friend class VideoAdapter;
    std::span<uint8_t> memory;
    mutable VideoAdapter* holder = nullptr;
};

// The display adapter and its video BIOS. Graphics memory is one packed plane of 64-bit words,
// the leftmost pixel in the most significant bits, so a row of the 640x200 mode is 10 words; on
// the fast engine a band of it that moves left may be kept column by column meanwhile. Text
// modes keep a buffer of character and attribute cells.
class VideoAdapter {
public:
    VideoAdapter(HostLink& link, AdapterKind kind = AdapterKind::Vga,
                 VideoEngine engine = videoEngineFromEnvironment());
    ~VideoAdapter();
    VideoAdapter(const VideoAdapter&) = delete;
    VideoAdapter& operator=(const VideoAdapter&) = delete;

    VideoEngine engine() const { return memoryEngine; }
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

    // Graphics memory; coordinates must lie on the screen. Every row is followed by at least two
    // readable words (the plane's guard words), so that a bit walk may load a word past its end.
    // Every read of it (pixel, planeRow, render) first settles the plane: pixels kept elsewhere
    // are written back into it.
    uint8_t pixel(int x, int y) const;
    void setPixel(int x, int y, uint8_t attribute);
    // Sets the rectangle left..right, top..bottom (on the screen, both ends included).
    void fillRect(int left, int top, int right, int bottom, uint8_t attribute) {
        const ColumnStore::Area rectangle{left, top, right, bottom};
        if (quickFills.covers(rectangle)) {
            // A box within the band, as the strip and the marks are: in the store alone.
            noteStoreWrite();
            store.fill(rectangle, (attribute & 1) != 0);
            return;
        }
        fillAnywhere(left, top, right, bottom, attribute);
    }
    // The pixels of columns left..right, rows top..bottom, one column after the other, read where
    // they are kept and without settling the plane: cheap for a few columns of a moving band.
    // Returns false, reading nothing, when the rectangle is not on the screen or does not fit.
    bool readColumns(int left, int top, int right, int bottom, std::span<uint8_t> attributes) const;
    // The same as bits of a 1-bit mode, one ColumnBits a column (bit r: row top + r, set for
    // attribute 1), for the few newest columns of the band at every advance; bits past `bottom`
    // are clear. False, reading nothing, where readColumns would be, or in a deeper mode, or for
    // more than 128 rows.
    bool readColumnBits(int left, int top, int right, int bottom,
                        std::span<ColumnBits> columns) const;
    // The plane, for writing pixels within left..right, top..bottom only.
    uint64_t* planeForWrite(int left, int top, int right, int bottom) {
        ++changes;
        if (store.active() && store.area().meets({left, top, right, bottom})) releaseStore();
        return plane.data();
    }
    // Sets rows top..bottom of column x (on the screen, top <= bottom).
    void fillColumn(int x, int top, int bottom, uint8_t attribute) {
        if (!fillKeptColumn(x, top, bottom, attribute)) fillAnywhere(x, top, x, bottom, attribute);
    }
    // The same for a column of the band, as the pen writes, in the store alone; false, writing
    // nothing, for any other (which need not lie on the screen then).
    bool fillKeptColumn(int x, int top, int bottom, uint8_t attribute) {
        if (x < quickFills.left || x > quickFills.right || top < quickFills.top ||
            bottom > quickFills.bottom)
            return false;
        noteStoreWrite();
        store.fillColumn(x, top, bottom, (attribute & 1) != 0);
        return true;
    }
    // A row for writing anywhere in it (a band kept column by column is written back and let
    // go first when the row crosses it), and one for reading.
    uint64_t* planeRow(int y);
    const uint64_t* planeRow(int y) const;
    int wordsPerRow() const { return screen.wordsPerRow; }

    // Copies of a rectangle of the 1-bit plane into `target`, as rows of (width + 7) / 8 bytes,
    // the leftmost pixel in the most significant bit. holdCopy keeps the copy held where the
    // adapter can (nothing is written yet) and returns true; otherwise it returns false and the
    // caller copies the rows itself, then says so with noteCopy. Either way moveCopiedPixels may
    // then move the copied rectangle's pixels to (left, top), as a paste of the copy with the
    // replacing action would: it does so and returns true when those pixels still stand
    // unchanged where they were copied from and the move is one the adapter can make, and does
    // nothing and returns false otherwise.
    bool holdCopy(CopyTarget& target, int left, int top, int width, int height);
    void noteCopy(CopyTarget& target, int left, int top, int width, int height);
    bool moveCopiedPixels(const CopyTarget& target, int left, int top);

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
    uint64_t changeCount() const {
        countStoreWrites();
        return changes;
    }

private:
    struct Screen {
        const VideoMode* mode = nullptr;
        int columns = 0;
        int rows = 0;
        int cellHeight = 0;
        int wordsPerRow = 0;
        int cursorRow = 0;
        int cursorColumn = 0;
        std::array<uint8_t, 16> palette{};
    };

    // The last copy given to a target, while that target exists.
    struct Copy {
        enum class Kind : uint8_t { None, Written, Held };
        Kind kind = Kind::None;
        CopyTarget* target = nullptr;
        ColumnStore::Area source;
        size_t rowBytes = 0;
        uint64_t changesWhenWritten = 0; // Written: the pixels stand unchanged while equal
        bool inPlace = false;            // Held: the pixels still stand where they were copied
    };

    friend class CopyTarget;
    // The store's writes only mark that they happened (two stores, no count to wait for); the
    // count moves for them when it is next looked at.
    void noteStoreWrite() {
        planeHasStore = false;
        storeWritten = true;
    }
    void countStoreWrites() const {
        if (storeWritten) ++changes;
        storeWritten = false;
    }
    void settle() const;
    void releaseStore();
    void dropStore();
    void beforeStoreWrite(const ColumnStore::Area& rectangle);
    void findQuickFills();
    void endCopy(size_t bytes, const CopyTarget* target);
    void writeHeldCopy();
    void forgetCopy(const CopyTarget& target);
    uint8_t planePixel(int x, int y) const;
    void fillAnywhere(int left, int top, int right, int bottom, uint8_t attribute);
    void fillPlane(int left, int top, int right, int bottom, uint8_t attribute);

    void applyMode(const VideoMode& mode, int cellHeight);
    void drawCharacter(int row, int column, uint8_t character);
    void lineFeed();
    void scrollWindowUp();
    void clearTextRows(int firstRow, int lastRow);

    HostLink& link;
    AdapterKind adapterKind;
    VideoEngine memoryEngine;
    Screen screen;
    // What settle() brings up to date: the plane's copy of the store's pixels.
    mutable std::vector<uint64_t> plane;
    mutable bool planeHasStore = true;
    ColumnStore store;
    Copy copy;
    // Where a write goes to the store with nothing else to look after: the store's area but the
    // columns that a held copy still needs. Empty without a store.
    ColumnStore::Area quickFills;
    std::vector<uint16_t> cells;
    mutable uint64_t changes = 0;
    mutable bool storeWritten = false;
};
