/*
 * Keeps the adapter's mode, text grid, palette and cursor. Construction, mode sets and the 8x8
 * font load all go through applyMode, which rebuilds the whole screen state, while the palette and
 * cursor setters change it in place and count a change so that a front end redraws. The host is
 * told of a mode only after it is fully applied.
 */
#include "platform/video/VideoAdapter.h"

#include <algorithm>

namespace {

// Room for the largest grid, 640x480 with 8-row cells; the cell buffer is not resized by a mode
// set.
constexpr int maxCells = 80 * 60;

} // namespace

// Calls applyMode directly, so the host gets no modeChanged and the adapter kind is not checked.
VideoAdapter::VideoAdapter(HostLink& hostLink, AdapterKind kind, VideoShortcuts shortcuts)
    : link(hostLink), adapterKind(kind), drawing(shortcuts), graphics(shortcuts.keepBandInColumns),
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
    graphics.reset(mode.graphics ? PlaneLayout{mode.width, mode.height, mode.bitsPerPixel}
                                 : PlaneLayout{});
    // Homes the cursor too. `mode` refers to the mode table, not into `screen`, so it survives
    // this even when loadGraphicsFont8x8 passes the current mode.
    screen = {};
    screen.mode = &mode;
    screen.cellHeight = cellHeight;
    screen.columns = mode.columns;
    // 640x480 has 30 rows with its own 16-row cells and 60 with 8-row cells.
    screen.rows = mode.graphics ? mode.height / cellHeight : mode.rows;
    screen.palette = mode.defaultPalette;
    std::fill(cells.begin(), cells.end(), blankCell);
}

bool VideoAdapter::setPaletteRegister(int attribute, uint8_t value) {
    if (!hasPaletteRegisters() || attribute < 0 || attribute > 15) return false;
    screen.palette[attribute] = value & 0x3F;
    graphics.countChange();
    return true;
}

void VideoAdapter::loadDefaultPalette() {
    graphics.countChange();
    screen.palette = screen.mode->defaultPalette;
}

void VideoAdapter::setCursor(int row, int column) {
    graphics.countChange();
    screen.cursorRow = std::clamp(row, 0, screen.rows - 1);
    screen.cursorColumn = std::clamp(column, 0, screen.columns - 1);
}

Rgb VideoAdapter::attributeColour(int attribute) const {
    return paletteColour(screen.palette[attribute & 15], screen.mode->scanLines);
}
