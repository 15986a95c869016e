#include "platform/video/VideoAdapter.h"

#include "platform/video/Glyphs.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr uint16_t blankCell = 0x0720; // a space in light grey on black
constexpr int maxPlaneWords = 640 * 480 * 4 / 64;
constexpr int maxCells = 80 * 60;
// Words after the last row: the surface's bit walks read one word beyond a row's end, and the
// capture of a row ending at the right edge one more.
constexpr int guardWords = 2;

// The attribute BIOS text output draws with in each graphics mode: the brightest one.
uint8_t textAttribute(const VideoMode& mode) {
    return uint8_t(mode.attributes - 1);
}

} // namespace

VideoAdapter::VideoAdapter(HostLink& hostLink, AdapterKind kind, VideoEngine engine)
    : link(hostLink), adapterKind(kind), memoryEngine(engine), plane(maxPlaneWords + guardWords, 0),
      cells(maxCells, blankCell) {
    // Power-on: the BIOS leaves the adapter in 80x25 text.
    applyMode(*findVideoMode(textMode80x25), findVideoMode(textMode80x25)->cellHeight);
}

bool VideoAdapter::hasPaletteRegisters() const {
    return adapterKind == AdapterKind::Ega || adapterKind == AdapterKind::Vga;
}

bool VideoAdapter::setMode(uint8_t number) {
    const VideoMode* mode = findVideoMode(number);
    if (mode == nullptr || (mode->adapters & adapterBit(adapterKind)) == 0) return false;
    applyMode(*mode, mode->cellHeight);
    link.host->modeChanged();
    return true;
}

bool VideoAdapter::loadGraphicsFont8x8() {
    if (!screen.mode->graphics || screen.mode->height % 8 != 0) return false;
    applyMode(*screen.mode, 8);
    link.host->modeChanged();
    return true;
}

void VideoAdapter::applyMode(const VideoMode& mode, int cellHeight) {
    ++changes;
    dropStore();
    screen = {};
    screen.mode = &mode;
    screen.cellHeight = cellHeight;
    screen.columns = mode.columns;
    screen.rows = mode.graphics ? mode.height / cellHeight : mode.rows;
    screen.wordsPerRow = mode.graphics ? mode.width * mode.bitsPerPixel / 64 : 0;
    screen.palette = mode.defaultPalette;
    std::fill(plane.begin(), plane.end(), 0);
    std::fill(cells.begin(), cells.end(), blankCell);
}

bool VideoAdapter::setPaletteRegister(int attribute, uint8_t value) {
    if (!hasPaletteRegisters() || attribute < 0 || attribute > 15) return false;
    screen.palette[attribute] = value & 0x3F;
    ++changes;
    return true;
}

void VideoAdapter::loadDefaultPalette() {
    ++changes;
    screen.palette = screen.mode->defaultPalette;
}

void VideoAdapter::setCursor(int row, int column) {
    ++changes;
    screen.cursorRow = std::clamp(row, 0, screen.rows - 1);
    screen.cursorColumn = std::clamp(column, 0, screen.columns - 1);
}

void VideoAdapter::teletype(uint8_t character, bool echo) {
    ++changes;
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
    if (++screen.cursorColumn == screen.columns) {
        screen.cursorColumn = 0;
        lineFeed();
        passOn('\n');
    }
}

void VideoAdapter::lineFeed() {
    if (screen.cursorRow == windowBottom())
        scrollWindowUp();
    else if (screen.cursorRow < screen.rows - 1)
        ++screen.cursorRow;
}

void VideoAdapter::drawCharacter(int row, int column, uint8_t character) {
    if (!screen.mode->graphics) {
        cells[size_t(row) * size_t(screen.columns) + size_t(column)] = uint16_t(0x0700 | character);
        return;
    }
    const int cellWidth = screen.mode->width / screen.columns;
    const uint8_t ink = textAttribute(*screen.mode);
    for (int y = 0; y < screen.cellHeight; ++y) {
        const uint8_t bits = glyphRow(character, y, screen.cellHeight);
        for (int x = 0; x < cellWidth; ++x) {
            const bool set = (bits >> (7 - x * 8 / cellWidth)) & 1;
            setPixel(column * cellWidth + x, row * screen.cellHeight + y, set ? ink : 0);
        }
    }
}

void VideoAdapter::scrollWindowUp() {
    releaseStore();
    const int bottom = windowBottom();
    if (!screen.mode->graphics) {
        auto first = cells.begin();
        std::copy(first + screen.columns, first + (bottom + 1) * screen.columns, first);
    } else {
        const size_t rowWords = size_t(screen.wordsPerRow) * size_t(screen.cellHeight);
        auto first = plane.begin();
        std::copy(first + long(rowWords), first + long(rowWords) * (bottom + 1), first);
    }
    clearTextRows(bottom, bottom);
}

void VideoAdapter::clearTextRows(int firstRow, int lastRow) {
    if (!screen.mode->graphics) {
        std::fill(cells.begin() + firstRow * screen.columns,
                  cells.begin() + (lastRow + 1) * screen.columns, blankCell);
        return;
    }
    const long rowWords = long(screen.wordsPerRow) * screen.cellHeight;
    std::fill(plane.begin() + firstRow * rowWords, plane.begin() + (lastRow + 1) * rowWords, 0);
}

void VideoAdapter::clearScreen() {
    ++changes;
    if (screen.mode->graphics) {
        dropStore();
        std::fill(plane.begin(), plane.end(), 0);
    } else
        clearTextRows(0, screen.rows - 1);
    screen.cursorRow = 0;
    screen.cursorColumn = 0;
}

void VideoAdapter::clearTextWindow() {
    ++changes;
    releaseStore();
    clearTextRows(0, windowBottom());
    screen.cursorRow = 0;
    screen.cursorColumn = 0;
}

Rgb VideoAdapter::attributeColour(int attribute) const {
    return paletteColour(screen.palette[attribute & 15], screen.mode->scanLines);
}

void VideoAdapter::render(RgbFrame& frame) const {
    settle();
    const VideoMode& mode = *screen.mode;
    frame.width = mode.width;
    frame.height = mode.height;
    frame.pixels.resize(size_t(mode.width) * size_t(mode.height) * 3);
    std::array<Rgb, 16> colours;
    for (int attribute = 0; attribute < 16; ++attribute)
        colours[attribute] = attributeColour(attribute);
    uint8_t* out = frame.pixels.data();
    const auto put = [&out](Rgb colour) {
        out[0] = colour.r;
        out[1] = colour.g;
        out[2] = colour.b;
        out += 3;
    };
    if (mode.graphics && mode.bitsPerPixel == 1) {
        // The chart mode a byte at a time: the 24 output bytes of each of the 256 bytes of
        // eight pixels, made once a frame.
        std::array<std::array<uint8_t, 24>, 256> eightPixels;
        for (int byte = 0; byte < 256; ++byte)
            for (int i = 0; i < 8; ++i) {
                const Rgb colour = colours[(byte >> (7 - i)) & 1];
                eightPixels[byte][i * 3] = colour.r;
                eightPixels[byte][i * 3 + 1] = colour.g;
                eightPixels[byte][i * 3 + 2] = colour.b;
            }
        for (int y = 0; y < mode.height; ++y) {
            const uint64_t* row = planeRow(y);
            for (int w = 0; w < screen.wordsPerRow; ++w)
                for (int shift = 56; shift >= 0; shift -= 8, out += 24)
                    std::memcpy(out, eightPixels[(row[w] >> shift) & 0xFF].data(), 24);
        }
        return;
    }
    if (mode.graphics) {
        // A word at a time: 64 / bits-per-pixel pixels, the leftmost in the top bits.
        const int bpp = mode.bitsPerPixel, perWord = 64 / bpp;
        const uint64_t pixelMask = (uint64_t{1} << bpp) - 1;
        for (int y = 0; y < mode.height; ++y) {
            const uint64_t* row = planeRow(y);
            for (int w = 0; w < screen.wordsPerRow; ++w) {
                const uint64_t word = row[w];
                for (int i = 0; i < perWord; ++i)
                    put(colours[size_t((word >> (64 - bpp * (i + 1))) & pixelMask)]);
            }
        }
        return;
    }
    const int cellWidth = mode.width / screen.columns;
    const int cellHeight = mode.height / screen.rows;
    for (int y = 0; y < mode.height; ++y) {
        for (int x = 0; x < mode.width; ++x) {
            const uint16_t cell = textCell(y / cellHeight, x / cellWidth);
            const uint8_t attribute = uint8_t(cell >> 8);
            const uint8_t bits = glyphRow(uint8_t(cell), y % cellHeight, cellHeight);
            const bool ink = (bits >> (7 - (x % cellWidth) * 8 / cellWidth)) & 1;
            put(colours[ink ? (attribute & 15) : ((attribute >> 4) & 7)]);
        }
    }
}
