/*
 * Works out what a terminal can be sent, where a screen goes on it and when the next frame may
 * follow. The functions hold no state and depend on their arguments alone, so a caller can run
 * them again after a resize. Terminal sizes below the minimum are raised first, so zero or
 * negative ones need no check by the caller.
 */
#include "host/frontend/TerminalRules.h"

#include <algorithm>
#include <cmath>

namespace {

bool startsWith(const std::string& text, const char* prefix) {
    return text.rfind(prefix, 0) == 0;
}
bool endsWith(const std::string& text, const std::string& suffix) {
    // The size test comes first because the subtraction would wrap round for a suffix longer than
    // the text.
    return text.size() >= suffix.size() &&
           text.compare(text.size() - suffix.size(), suffix.size(), suffix) == 0;
}

} // namespace

TerminalTraits terminalTraits(const TerminalEnvironment& environment) {
    TerminalTraits traits;
    const std::string& term = environment.term;
    traits.usable = !term.empty() && term != "dumb";
    // Programs inside a multiplexer inherit the outer terminal's variables, so a kitty window id
    // alone does not prove that kitty reads the output directly.
    const bool multiplexed =
        !environment.tmux.empty() || startsWith(term, "screen") || startsWith(term, "tmux");
    const bool kitty = term == "xterm-kitty" || !environment.kittyWindowId.empty();
    if (kitty && !multiplexed) traits.graphics = TerminalGraphics::Kitty;
    if (environment.colorTerm == "truecolor" || environment.colorTerm == "24bit" ||
        endsWith(term, "-direct") || (kitty && !multiplexed))
        traits.colours = TerminalColours::Truecolor;
    return traits;
}

CellArea pictureArea(int columns, int rows, double cellAspect, TerminalGraphics graphics) {
    columns = std::max(columns, 1);
    const int usableRows = std::max(graphics == TerminalGraphics::Symbols ? rows : rows - 1, 1);
    // 4:3 in pixels: columns x 1 against rows x cellAspect.
    const double widthPerRow = 4.0 / 3.0 * cellAspect;
    CellArea area;
    area.rows = usableRows;
    // With cells twice as tall as wide, a row is worth 2.67 columns: 80 x 24 in symbols gives 64
    // columns, 8 in from the left. With 40 columns the width limits instead, and 40 / 2.67 gives
    // 15 rows.
    area.columns = int(std::lround(usableRows * widthPerRow));
    if (area.columns > columns) {
        area.columns = columns;
        area.rows = int(std::lround(columns / widthPerRow));
    }
    area.columns = std::clamp(area.columns, 1, columns);
    area.rows = std::clamp(area.rows, 1, usableRows);
    area.column = (columns - area.columns) / 2;
    area.row = (usableRows - area.rows) / 2;
    return area;
}

TextArea textArea(int columns, int rows, int textColumns, int textRows, int cursorRow) {
    columns = std::max(columns, 1);
    rows = std::max(rows, 1);
    TextArea text;
    text.area.columns = std::min(columns, textColumns);
    text.area.rows = std::min(rows, textRows);
    text.area.column = (columns - text.area.columns) / 2;
    text.area.row = (rows - text.area.rows) / 2;
    // Puts the cursor on the area's last row once it lies below the first screenful: 25 text rows
    // on 24 with the cursor in row 24 start at row 1. The upper bound is never negative, as the
    // area has at most textRows rows.
    text.firstRow = std::clamp(cursorRow - text.area.rows + 1, 0, textRows - text.area.rows);
    return text;
}

std::vector<int> hostScreenRows(const std::vector<ScreenLineShape>& lines, int rows) {
    std::vector<int> taken(lines.size(), 0);
    int bands = 0, pixels = 0;
    for (const ScreenLineShape& line : lines) {
        bands += line.picture;
        pixels += line.picture ? std::max(line.height, 1) : 0;
    }
    // One row is set aside for each band before any words are placed; a negative result keeps no
    // words.
    const int spare = std::max(rows, 0) - bands;
    int kept = 0;
    for (size_t i = 0; i < lines.size(); ++i)
        if (!lines[i].picture && !lines[i].empty && kept < spare) {
            taken[i] = 1;
            ++kept;
        }
    int left = std::max(rows, 0);
    for (const int row : taken)
        left -= row;
    // The bands: each its share by height, at least one row, until the rows run out.
    int given = 0;
    for (size_t i = 0; i < lines.size(); ++i) {
        if (!lines[i].picture) continue;
        // Rounds down: 22 rows for heights 100 and 50 give 14 and 7, and the row left over goes to
        // the taller band below.
        taken[i] = std::max(1, left * std::max(lines[i].height, 1) / std::max(pixels, 1));
        given += taken[i];
    }
    // The minimum of one row can push the sum past what is left, so the lowest bands give rows
    // back, down to none.
    for (size_t i = lines.size(); i-- > 0 && given > left;)
        if (lines[i].picture) {
            const int less = std::min(taken[i], given - left);
            taken[i] -= less;
            given -= less;
        }
    // Rows the shares left over go to the tallest band.
    size_t tallest = lines.size();
    for (size_t i = 0; i < lines.size(); ++i)
        if (lines[i].picture &&
            (tallest == lines.size() || lines[i].height > lines[tallest].height))
            tallest = i;
    if (tallest < lines.size() && given < left) taken[tallest] += left - given;
    return taken;
}

double framePeriod(TerminalGraphics graphics) {
    // Symbols change only the cells that changed; an image goes whole, so less often.
    return graphics == TerminalGraphics::Symbols ? 1.0 / 25 : 1.0 / 10;
}

bool frameDue(bool changed, double now, double lastFrame, TerminalGraphics graphics,
              size_t bytesUnsent) {
    return changed && bytesUnsent == 0 && now - lastFrame >= framePeriod(graphics);
}
