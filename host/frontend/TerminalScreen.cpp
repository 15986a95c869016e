/*
 * Fills the whole grid with the background, asks hostScreenRows how many rows each line gets, then
 * walks the lines downwards with a running row. Words are written straight into the grid, while a
 * band is cut out of the frame, turned into symbols in a scratch buffer and copied in.
 */
#include "host/frontend/TerminalScreen.h"

#include <algorithm>
#include <string_view>

namespace {

// A text's characters, the ellipsis as one.
std::u32string symbolsOf(std::string_view text) {
    const std::string_view dots = ellipsis;
    std::u32string symbols;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text.substr(i, dots.size()) == dots) {
            symbols += U'\u2026';
            // The loop's own increment steps over the marker's last byte.
            i += dots.size() - 1;
        } else {
            // Without the unsigned step, a byte above 127 would become a huge code point where
            // char is signed.
            symbols += char32_t(static_cast<unsigned char>(text[i]));
        }
    }
    return symbols;
}

} // namespace

void hostScreenCells(const HostScreen& screen, int columns, int rows, TerminalColours colours,
                     TerminalPicture& picture, std::vector<TerminalCell>& cells) {
    const uint32_t background = cellColour(screen.background, colours);
    cells.assign(size_t(columns) * size_t(rows), {U' ', background, background});
    std::vector<ScreenLineShape> shapes;
    for (const HostScreen::Line& line : screen.lines)
        shapes.push_back({line.picture, line.height, line.words.empty()});
    // The counts add up to no more than `rows`, which keeps the writes through `at` inside the
    // grid.
    const std::vector<int> taken = hostScreenRows(shapes, rows);
    const int width = std::max(screen.frame.width, 1);
    RgbFrame band;
    std::vector<TerminalCell> bandCells;
    int row = 0;
    for (size_t i = 0; i < screen.lines.size(); ++i) {
        const HostScreen::Line& line = screen.lines[i];
        if (taken[i] == 0) continue;
        TerminalCell* at = cells.data() + size_t(row) * size_t(columns);
        if (line.picture) {
            const int top = std::clamp(line.top, 0, screen.frame.height);
            // A band reaching past the frame is cut to what the frame holds: top 470 and height 20
            // in a frame of 480 leave 10.
            const int height = std::clamp(line.height, 0, screen.frame.height - top);
            if (height == 0) continue;
            band.width = screen.frame.width;
            band.height = height;
            const size_t stride = size_t(screen.frame.width) * 3;
            band.pixels.assign(screen.frame.pixels.begin() + std::ptrdiff_t(size_t(top) * stride),
                               screen.frame.pixels.begin() +
                                   std::ptrdiff_t(size_t(top + height) * stride));
            picture.symbols(band, {0, row, columns, taken[i]}, nullptr, 0, colours, bandCells);
            std::copy(bandCells.begin(), bandCells.end(), at);
        } else {
            const uint32_t lineBackground = cellColour(line.background, colours);
            for (int column = 0; column < columns; ++column)
                at[column] = {U' ', lineBackground, lineBackground};
            int next = 0;
            for (const HostScreen::Words& words : line.words) {
                const std::u32string symbols = symbolsOf(words.text);
                // Scales frame pixels to columns: x 320 in a frame 640 wide is column 40 of 80.
                int column = std::max(next, words.x * columns / width);
                const uint32_t foreground = cellColour(words.colour, colours);
                for (size_t k = 0; k < symbols.size() && column < columns; ++k, ++column) {
                    // Only the last column can hold the ellipsis, and only with symbols still to
                    // come: five symbols from column 77 of 80 show two and the ellipsis.
                    const bool cut = column == columns - 1 && k + 1 < symbols.size();
                    at[column] = {cut ? U'\u2026' : symbols[k], foreground, lineBackground};
                }
                // Leaves at least one blank cell before the next words.
                next = column + 1;
            }
        }
        row += taken[i];
    }
}
