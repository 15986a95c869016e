/*
 * Turns character cells into a short run of escape sequences and UTF-8 for a terminal, and
 * converts colours and characters to the forms those cells hold. The painter compares the new
 * cells with those last shown, skips the ones that look the same, and carries a pen from call to
 * call that records where the terminal's cursor and colours stand. Its output is right only while
 * that record is, so code that writes to the terminal by another way must call forget afterwards.
 * The colour helpers choose the nearest palette entry by squared RGB distance.
 */
#include "host/frontend/TerminalCells.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>

namespace {

constexpr char32_t fullBlock = U'\u2588';
// A cursor move takes 6 to 8 bytes; a block symbol 3.
constexpr int longestFilledGap = 2;

// Code page 437: the glyphs of the control codes, then the upper half.
constexpr std::array<char32_t, 32> lowGlyphs{
    U' ',      U'\u263A', U'\u263B', U'\u2665', U'\u2666', U'\u2663', U'\u2660', U'\u2022',
    U'\u25D8', U'\u25CB', U'\u25D9', U'\u2642', U'\u2640', U'\u266A', U'\u266B', U'\u263C',
    U'\u25BA', U'\u25C4', U'\u2195', U'\u203C', U'\u00B6', U'\u00A7', U'\u25AC', U'\u21A8',
    U'\u2191', U'\u2193', U'\u2192', U'\u2190', U'\u221F', U'\u2194', U'\u25B2', U'\u25BC'};
constexpr std::array<char32_t, 128> highGlyphs{
    U'\u00C7', U'\u00FC', U'\u00E9', U'\u00E2', U'\u00E4', U'\u00E0', U'\u00E5', U'\u00E7',
    U'\u00EA', U'\u00EB', U'\u00E8', U'\u00EF', U'\u00EE', U'\u00EC', U'\u00C4', U'\u00C5',
    U'\u00C9', U'\u00E6', U'\u00C6', U'\u00F4', U'\u00F6', U'\u00F2', U'\u00FB', U'\u00F9',
    U'\u00FF', U'\u00D6', U'\u00DC', U'\u00A2', U'\u00A3', U'\u00A5', U'\u20A7', U'\u0192',
    U'\u00E1', U'\u00ED', U'\u00F3', U'\u00FA', U'\u00F1', U'\u00D1', U'\u00AA', U'\u00BA',
    U'\u00BF', U'\u2310', U'\u00AC', U'\u00BD', U'\u00BC', U'\u00A1', U'\u00AB', U'\u00BB',
    U'\u2591', U'\u2592', U'\u2593', U'\u2502', U'\u2524', U'\u2561', U'\u2562', U'\u2556',
    U'\u2555', U'\u2563', U'\u2551', U'\u2557', U'\u255D', U'\u255C', U'\u255B', U'\u2510',
    U'\u2514', U'\u2534', U'\u252C', U'\u251C', U'\u2500', U'\u253C', U'\u255E', U'\u255F',
    U'\u255A', U'\u2554', U'\u2569', U'\u2566', U'\u2560', U'\u2550', U'\u256C', U'\u2567',
    U'\u2568', U'\u2564', U'\u2565', U'\u2559', U'\u2558', U'\u2552', U'\u2553', U'\u256B',
    U'\u256A', U'\u2518', U'\u250C', U'\u2588', U'\u2584', U'\u258C', U'\u2590', U'\u2580',
    U'\u03B1', U'\u00DF', U'\u0393', U'\u03C0', U'\u03A3', U'\u03C3', U'\u00B5', U'\u03C4',
    U'\u03A6', U'\u0398', U'\u03A9', U'\u03B4', U'\u221E', U'\u03C6', U'\u03B5', U'\u2229',
    U'\u2261', U'\u00B1', U'\u2265', U'\u2264', U'\u2320', U'\u2321', U'\u00F7', U'\u2248',
    U'\u00B0', U'\u2219', U'\u00B7', U'\u221A', U'\u207F', U'\u00B2', U'\u25A0', U' '};

// Block symbols and their complements: the same cell with its colours swapped.
constexpr std::array<std::pair<char32_t, char32_t>, 9> complements{{
    {U'\u2580', U'\u2584'}, // upper and lower half
    {U'\u258C', U'\u2590'}, // left and right half
    {U'\u2594', U'\u2587'}, // upper eighth and lower seven eighths
    {U'\u2595', U'\u2589'}, // right eighth and left seven eighths
    {U'\u2596', U'\u259C'}, // the quadrants
    {U'\u2597', U'\u259B'},
    {U'\u2598', U'\u259F'},
    {U'\u259D', U'\u2599'},
    {U'\u259A', U'\u259E'},
}};

// Searches the pairs in both directions, so one entry serves both symbols. 0 stands for no
// complement, which lets the caller test the result as a condition.
char32_t complementOf(char32_t symbol) {
    for (const auto& [a, b] : complements) {
        if (symbol == a) return b;
        if (symbol == b) return a;
    }
    return 0;
}

// The steps are uneven (95 first, then 40 each), so a channel's step is found by search rather
// than by division.
constexpr std::array<int, 6> cubeLevels{0, 95, 135, 175, 215, 255};

// Ties stay at the lower step, since only a strictly smaller difference wins: 115 is 20 away from
// both 95 and 135 and gives step 1.
int nearestCubeStep(int value) {
    int best = 0;
    for (int i = 1; i < 6; ++i)
        if (std::abs(cubeLevels[i] - value) < std::abs(cubeLevels[best] - value)) best = i;
    return best;
}

int distance(Rgb a, int r, int g, int b) {
    return (a.r - r) * (a.r - r) + (a.g - g) * (a.g - g) + (a.b - b) * (a.b - b);
}

// A full block is its foreground as a space's background: one colour to send, not two.
TerminalCell normalised(TerminalCell cell) {
    if (cell.symbol == fullBlock) {
        cell.symbol = U' ';
        cell.background = cell.foreground;
    }
    return cell;
}

// Appends only the parameters, such as 38;2;255;0;0 for a red foreground; paint adds the opening
// and the closing m, so that both colours can share one sequence.
void appendColour(bool foreground, uint32_t colour, TerminalColours colours, std::string& out) {
    char text[32];
    if (colours == TerminalColours::Truecolor)
        std::snprintf(text, sizeof text, "%d;2;%u;%u;%u", foreground ? 38 : 48,
                      unsigned(colour >> 16 & 0xFF), unsigned(colour >> 8 & 0xFF),
                      unsigned(colour & 0xFF));
    else
        std::snprintf(text, sizeof text, "%d;5;%u", foreground ? 38 : 48, unsigned(colour & 0xFF));
    out += text;
}

} // namespace

bool sameLook(const TerminalCell& a, const TerminalCell& b) {
    const TerminalCell x = normalised(a), y = normalised(b);
    if (x.symbol != y.symbol || x.background != y.background) return false;
    return x.symbol == U' ' || x.foreground == y.foreground;
}

void CellPainter::paint(const std::vector<TerminalCell>& before,
                        const std::vector<TerminalCell>& next, const CellArea& area,
                        TerminalColours colours, std::string& out) {
    // Counts the colours, 0 to 2, that would have to be sent before this cell; a space's
    // foreground is invisible and costs nothing.
    const auto changes = [this](const TerminalCell& c) {
        return int(c.symbol != U' ' && c.foreground != pen.foreground) +
               int(c.background != pen.background);
    };
    // Drawn the other way round where that keeps more of the pen's colours: a chart of two
    // colours then hardly ever changes them.
    const auto oriented = [&](const TerminalCell& original) {
        const TerminalCell cell = normalised(original);
        if (const char32_t complement = complementOf(cell.symbol)) {
            // With a pen of red on blue, an upper half block in blue on red would cost two
            // colours; as a lower half block in red on blue it costs none and looks the same. On a
            // tie the cell keeps its own symbol.
            const TerminalCell inverse{complement, cell.background, cell.foreground};
            if (changes(inverse) < changes(cell)) return inverse;
        }
        return cell;
    };
    const bool all = before.size() != next.size();
    if (next.size() < size_t(area.columns) * size_t(area.rows)) return;
    for (int y = 0; y < area.rows; ++y)
        for (int x = 0; x < area.columns; ++x) {
            const size_t i = size_t(y) * size_t(area.columns) + size_t(x);
            if (!all && sameLook(before[i], next[i])) continue;
            const int row = area.row + y, column = area.column + x;
            // A short gap of cells that need no new colour is cheaper sent again than skipped.
            const int gap = column - pen.column;
            // With the pen at column 10 and the next changed cell at 12, the gap is 2 and columns
            // 10 and 11 may be sent again. After forget the pen's row is -1, which matches no row
            // on the terminal, so a cursor move comes first.
            bool fill = pen.row == row && gap > 0 && gap <= longestFilledGap;
            // Stepping back from i stays within this row only while the pen was left in this same
            // area; a caller that moves or resizes the area has to call forget first.
            for (int k = 1; fill && k <= gap; ++k)
                fill = changes(oriented(next[i - size_t(k)])) == 0;
            if (fill) {
                for (int k = gap; k >= 1; --k)
                    appendUtf8(oriented(next[i - size_t(k)]).symbol, out);
            } else if (pen.row != row || pen.column != column) {
                char move[32];
                std::snprintf(move, sizeof move, "\x1b[%d;%dH", row + 1, column + 1);
                out += move;
            }
            const TerminalCell cell = oriented(next[i]);
            const bool foreground = cell.symbol != U' ' && cell.foreground != pen.foreground;
            const bool background = cell.background != pen.background;
            if (foreground || background) {
                out += "\x1b[";
                if (foreground) appendColour(true, cell.foreground, colours, out);
                if (foreground && background) out += ';';
                if (background) appendColour(false, cell.background, colours, out);
                out += 'm';
                if (foreground) pen.foreground = cell.foreground;
                if (background) pen.background = cell.background;
            }
            appendUtf8(cell.symbol, out);
            // After the last column the cursor waits to wrap: where it is then is not certain.
            pen.row = row;
            // After the last column this is a column that no cell of the area has, so the next
            // painted cell starts with a cursor move instead of relying on the wrap.
            pen.column = column + 1;
        }
}

void snapToPalette(TerminalCell& cell, const Rgb* palette, int count) {
    // Past this point there is at least one colour, so a search without `avoid` finds an entry.
    if (count <= 0) return;
    const auto rgb = [](uint32_t packed) {
        return Rgb{uint8_t(packed >> 16), uint8_t(packed >> 8), uint8_t(packed)};
    };
    const auto packed = [](Rgb c) { return uint32_t(c.r) << 16 | uint32_t(c.g) << 8 | c.b; };
    // The nearest palette colour, and the nearest unlike `avoid`.
    const auto nearest = [&](Rgb colour, const Rgb* avoid) {
        int best = -1;
        for (int i = 0; i < count; ++i) {
            if (avoid && palette[i] == *avoid) continue;
            const Rgb p = palette[i];
            if (best < 0 || distance(colour, p.r, p.g, p.b) <
                                distance(colour, palette[best].r, palette[best].g, palette[best].b))
                best = i;
        }
        // Nothing is found only when the whole palette equals `avoid`; the cell then ends up in
        // one colour after all.
        return best < 0 ? *avoid : palette[best];
    };
    const Rgb foreground = rgb(cell.foreground), background = rgb(cell.background);
    Rgb newForeground = nearest(foreground, nullptr), newBackground = nearest(background, nullptr);
    // With a palette of black and white, 0x606060 on 0x202020 first becomes black on black. The
    // foreground is farther from black (27648 against 3072), so it moves on to white. A cell that
    // had one colour to begin with is left in one; on a tie the foreground moves.
    if (newForeground == newBackground && !(foreground == background)) {
        // The one farther from the shared colour takes its own nearest other.
        const int dForeground =
            distance(foreground, newForeground.r, newForeground.g, newForeground.b);
        const int dBackground =
            distance(background, newBackground.r, newBackground.g, newBackground.b);
        if (dForeground >= dBackground)
            newForeground = nearest(foreground, &newBackground);
        else
            newBackground = nearest(background, &newForeground);
    }
    cell.foreground = packed(newForeground);
    cell.background = packed(newBackground);
}

uint8_t nearestIndexed240(Rgb colour) {
    const int r = nearestCubeStep(colour.r), g = nearestCubeStep(colour.g),
              b = nearestCubeStep(colour.b);
    // The cube takes numbers 16 to 231: pure red has steps 5, 0, 0 and becomes 16 + 180 = 196.
    const int cube = 16 + 36 * r + 6 * g + b;
    const int cubeDistance = distance(colour, cubeLevels[r], cubeLevels[g], cubeLevels[b]);
    // The greys: 232 + k is level 8 + 10 k.
    const int average = (colour.r + colour.g + colour.b) / 3;
    // Adding 5 rounds to the nearest grey: an average of 128 gives k = 12, level 128, number 244.
    // The clamp holds the ends, as an average of 255 would give 25, past the last grey at 23.
    const int k = std::clamp((average - 8 + 5) / 10, 0, 23);
    const int level = 8 + 10 * k;
    return distance(colour, level, level, level) < cubeDistance ? uint8_t(232 + k) : uint8_t(cube);
}

uint32_t cellColour(Rgb colour, TerminalColours colours) {
    if (colours == TerminalColours::Indexed240) return nearestIndexed240(colour);
    return uint32_t(colour.r) << 16 | uint32_t(colour.g) << 8 | colour.b;
}

char32_t codePage437(uint8_t character) {
    if (character < 32) return lowGlyphs[character];
    if (character == 127) return U'\u2302';
    if (character > 127) return highGlyphs[character - 128];
    return char32_t(character);
}

// The number of leading one bits in the first byte gives the length, and each later byte carries
// six bits: U+2588 becomes E2 96 88.
void appendUtf8(char32_t symbol, std::string& out) {
    const auto c = uint32_t(symbol);
    if (c < 0x80) {
        out += char(c);
    } else if (c < 0x800) {
        out += char(0xC0 | c >> 6);
        out += char(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += char(0xE0 | c >> 12);
        out += char(0x80 | (c >> 6 & 0x3F));
        out += char(0x80 | (c & 0x3F));
    } else {
        out += char(0xF0 | c >> 18);
        out += char(0x80 | (c >> 12 & 0x3F));
        out += char(0x80 | (c >> 6 & 0x3F));
        out += char(0x80 | (c & 0x3F));
    }
}
