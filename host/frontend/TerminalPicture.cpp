#include "host/frontend/TerminalPicture.h"

#include "host/frontend/ThinInk.h"

#include <algorithm>
#include <chafa.h>
#include <cstdio>

namespace {

Rgb unpacked(uint32_t colour) {
    return {uint8_t(colour >> 16), uint8_t(colour >> 8), uint8_t(colour)};
}

} // namespace

TerminalPicture::TerminalPicture() {
    symbolMap = chafa_symbol_map_new();
    chafa_symbol_map_add_by_tags(symbolMap,
                                 ChafaSymbolTags(CHAFA_SYMBOL_TAG_BLOCK | CHAFA_SYMBOL_TAG_SPACE));
    chafa_symbol_map_remove_by_tags(
        symbolMap, ChafaSymbolTags(CHAFA_SYMBOL_TAG_WIDE | CHAFA_SYMBOL_TAG_AMBIGUOUS));
    ChafaTermDb* db = chafa_term_db_get_default();
    termInfo = chafa_term_db_get_fallback_info(db);
}

TerminalPicture::~TerminalPicture() {
    if (canvas) chafa_canvas_unref(canvas);
    if (termInfo) chafa_term_info_unref(termInfo);
    if (symbolMap) chafa_symbol_map_unref(symbolMap);
}

ChafaCanvas* TerminalPicture::drawn(const RgbFrame& frame, const CellArea& area,
                                    TerminalGraphics graphics, int cellWidth, int cellHeight) {
    if (!canvas || canvasColumns != area.columns || canvasRows != area.rows ||
        canvasGraphics != graphics || canvasCellWidth != cellWidth ||
        canvasCellHeight != cellHeight) {
        if (canvas) chafa_canvas_unref(canvas);
        ChafaCanvasConfig* config = chafa_canvas_config_new();
        chafa_canvas_config_set_geometry(config, area.columns, area.rows);
        if (graphics == TerminalGraphics::Symbols) {
            chafa_canvas_config_set_pixel_mode(config, CHAFA_PIXEL_MODE_SYMBOLS);
            // In 24-bit colour: the cells' colours are then put on the screen's palette, and
            // that into the terminal's colours.
            chafa_canvas_config_set_canvas_mode(config, CHAFA_CANVAS_MODE_TRUECOLOR);
            chafa_canvas_config_set_symbol_map(config, symbolMap);
            // The screen's own colours, not blends of them: the median of each cell's pixels.
            chafa_canvas_config_set_color_extractor(config, CHAFA_COLOR_EXTRACTOR_MEDIAN);
        } else {
            chafa_canvas_config_set_pixel_mode(config, graphics == TerminalGraphics::Sixel
                                                           ? CHAFA_PIXEL_MODE_SIXELS
                                                           : CHAFA_PIXEL_MODE_KITTY);
            chafa_canvas_config_set_canvas_mode(config, CHAFA_CANVAS_MODE_TRUECOLOR);
            chafa_canvas_config_set_cell_geometry(config, cellWidth, cellHeight);
        }
        chafa_canvas_config_set_dither_mode(config, CHAFA_DITHER_MODE_NONE);
        chafa_canvas_config_set_preprocessing_enabled(config, FALSE);
        canvas = chafa_canvas_new(config);
        chafa_canvas_config_unref(config);
        canvasColumns = area.columns;
        canvasRows = area.rows;
        canvasGraphics = graphics;
        canvasCellWidth = cellWidth;
        canvasCellHeight = cellHeight;
    }
    chafa_canvas_draw_all_pixels(canvas, CHAFA_PIXEL_RGB8, frame.pixels.data(), frame.width,
                                 frame.height, frame.width * 3);
    return canvas;
}

void TerminalPicture::symbols(const RgbFrame& frame, const CellArea& area, const Rgb* palette,
                              int paletteSize, TerminalColours colours,
                              std::vector<TerminalCell>& cells) {
    // Symbols take no cell geometry: the canvas is the same for any cell size.
    ChafaCanvas* drawing = drawn(frame, area, TerminalGraphics::Symbols, 0, 0);
    cells.resize(size_t(area.columns) * size_t(area.rows));
    for (int y = 0; y < area.rows; ++y)
        for (int x = 0; x < area.columns; ++x) {
            TerminalCell& cell = cells[size_t(y) * size_t(area.columns) + size_t(x)];
            gint foreground = 0, background = 0;
            chafa_canvas_get_colors_at(drawing, x, y, &foreground, &background);
            cell.symbol = chafa_canvas_get_char_at(drawing, x, y);
            cell.foreground = uint32_t(std::max(foreground, 0));
            cell.background = uint32_t(std::max(background, 0));
            snapToPalette(cell, palette, paletteSize);
        }
    // The chart draws its ink (the trace, the time marks, the arm) in the screen's colour 0, its
    // words in the other; a band of the viewer's paper has no palette, and each of its colours is
    // held to.
    std::optional<uint32_t> ink;
    if (palette && paletteSize > 0)
        ink = uint32_t(palette[0].r) << 16 | uint32_t(palette[0].g) << 8 | palette[0].b;
    keepThinInk(frame, area, ink, cells);
    if (colours == TerminalColours::Indexed240)
        for (TerminalCell& cell : cells) {
            cell.foreground = nearestIndexed240(unpacked(cell.foreground));
            cell.background = nearestIndexed240(unpacked(cell.background));
        }
}

void TerminalPicture::image(const RgbFrame& frame, const CellArea& area, TerminalGraphics graphics,
                            int cellWidth, int cellHeight, std::string& out) {
    ChafaCanvas* drawing = drawn(frame, area, graphics, cellWidth, cellHeight);
    // An image goes whole, at the area's corner, over the last one.
    char move[32];
    std::snprintf(move, sizeof move, "\x1b[%d;%dH", area.row + 1, area.column + 1);
    out += move;
    if (graphics == TerminalGraphics::Kitty) out += deleteKittyImages;
    GString* printed = chafa_canvas_print(drawing, termInfo);
    out.append(printed->str, printed->len);
    g_string_free(printed, TRUE);
}
