#pragma once

#include "host/frontend/TerminalCells.h"
#include "host/frontend/TerminalRules.h"
#include "platform/video/Palette.h"
#include "platform/video/VideoAdapter.h"

#include <string>
#include <string_view>
#include <vector>

struct ChafaCanvas;
struct ChafaSymbolMap;
struct ChafaTermInfo;

// Deletes every kitty image shown: they stay on the screen until deleted.
inline constexpr std::string_view deleteKittyImages = "\x1b_Ga=d,q=2\x1b\\";

// A frame as the terminal shows it, converted by libchafa: block symbols, or a sixel or kitty
// image. Its converter is kept while the area and the way of drawing hold.
class TerminalPicture {
public:
    TerminalPicture();
    ~TerminalPicture();
    TerminalPicture(const TerminalPicture&) = delete;
    TerminalPicture& operator=(const TerminalPicture&) = delete;

    // `frame` in block symbols over `area`, a cell each in `cells` (rows top to bottom), their
    // colours put on the screen's `palette` of `paletteSize` colours (none for a frame with
    // colours of its own) and then in the terminal's `colours`. A cell that would lose a thin
    // line or mark of the ink (the palette's first colour) is drawn so that it shows.
    void symbols(const RgbFrame& frame, const CellArea& area, const Rgb* palette, int paletteSize,
                 TerminalColours colours, std::vector<TerminalCell>& cells);
    // `frame` as one sixel or kitty image over `area`, for cells of `cellWidth` x `cellHeight`
    // pixels, appended to `out`.
    void image(const RgbFrame& frame, const CellArea& area, TerminalGraphics graphics,
               int cellWidth, int cellHeight, std::string& out);

private:
    // The canvas for this way of drawing, with `frame` drawn on it.
    ChafaCanvas* drawn(const RgbFrame& frame, const CellArea& area, TerminalGraphics graphics,
                       int cellWidth, int cellHeight);

    ChafaSymbolMap* symbolMap = nullptr;
    ChafaTermInfo* termInfo = nullptr;
    ChafaCanvas* canvas = nullptr;
    int canvasColumns = 0, canvasRows = 0, canvasCellWidth = 0, canvasCellHeight = 0;
    TerminalGraphics canvasGraphics = TerminalGraphics::Symbols;
};
