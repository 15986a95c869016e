#include "host/frontend/TerminalCells.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

TEST(TerminalCells, OnlyChangedCellsAreSentAndColoursOnlyWhenTheyChange) {
    const CellArea area{3, 1, 3, 1};
    CellPainter painter;
    std::string out;
    const std::vector<TerminalCell> first{
        {U' ', 0x111111, 0x0000AA}, {U' ', 0x222222, 0x0000AA}, {U'\u2588', 0xFFFFFF, 0}};
    painter.paint({}, first, area, TerminalColours::Truecolor, out);
    // A space needs only its background; a full block is sent as a space of its colour.
    EXPECT_EQ(out, "\x1b[2;4H\x1b[48;2;0;0;170m  \x1b[48;2;255;255;255m ");

    out.clear();
    std::vector<TerminalCell> second = first;
    second[0] = {U'\u2580', 0xFFFFFF, 0x0000AA};
    second[2] = {U' ', 0, 0xFFFFFF}; // looks as it did
    painter.paint(first, second, area, TerminalColours::Truecolor, out);
    // The upper half in white on blue is the lower half in blue on the pen's white.
    EXPECT_EQ(out, "\x1b[2;4H\x1b[38;2;0;0;170m\xe2\x96\x84");

    // A cell between two changed ones is sent again rather than stepped over.
    out.clear();
    const std::vector<TerminalCell> blank(4, {U' ', 0, 0x0000AA});
    std::vector<TerminalCell> marked = blank;
    marked[0] = {U'x', 0xFFFFFF, 0x0000AA};
    marked[2] = {U'y', 0xFFFFFF, 0x0000AA};
    painter.forget();
    painter.paint({}, blank, {0, 0, 4, 1}, TerminalColours::Truecolor, out);
    out.clear();
    painter.paint(blank, marked, {0, 0, 4, 1}, TerminalColours::Truecolor, out);
    EXPECT_EQ(out, "\x1b[1;1H\x1b[38;2;255;255;255mx y");

    out.clear();
    painter.forget();
    painter.paint({}, {{U'x', 231, 19}}, {0, 0, 1, 1}, TerminalColours::Indexed240, out);
    EXPECT_EQ(out, "\x1b[1;1H\x1b[38;5;231;48;5;19mx");
}

TEST(TerminalCells, ColoursGoOntoTheScreensPalette) {
    const Rgb palette[2] = {{0, 0, 0xAA}, {0xFF, 0xFF, 0xFF}};
    struct Case {
        uint32_t foreground, background, snappedForeground, snappedBackground;
    };
    const std::vector<Case> cases{
        {0x0000AA, 0xFFFFFF, 0x0000AA, 0xFFFFFF},
        {0x1010B0, 0xF0F0F0, 0x0000AA, 0xFFFFFF},
        // A thin line blended into white paper still shows, as ink.
        {0xB6B6E6, 0xFFFFFF, 0x0000AA, 0xFFFFFF},
        {0xFFFFFF, 0xB6B6E6, 0xFFFFFF, 0x0000AA},
        {0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF},
    };
    for (const Case& test : cases) {
        TerminalCell cell{U'\u2580', test.foreground, test.background};
        snapToPalette(cell, palette, 2);
        EXPECT_EQ(cell.foreground, test.snappedForeground) << std::hex << test.foreground;
        EXPECT_EQ(cell.background, test.snappedBackground) << std::hex << test.background;
    }
}

TEST(TerminalCells, The256ColourPaletteAndCodePage437) {
    EXPECT_EQ(nearestIndexed240({0, 0, 0xAA}), 19);
    EXPECT_EQ(nearestIndexed240({0xFF, 0xFF, 0xFF}), 231);
    EXPECT_EQ(nearestIndexed240({0, 0, 0}), 16);
    EXPECT_EQ(nearestIndexed240({0x55, 0x55, 0x55}), 240); // a grey, not the cube's
    EXPECT_EQ(nearestIndexed240({0xAA, 0x55, 0}), 130);
    EXPECT_EQ(codePage437('A'), U'A');
    EXPECT_EQ(codePage437(0), U' ');
    EXPECT_EQ(codePage437(0x03), U'\u2665');
    EXPECT_EQ(codePage437(0xB3), U'\u2502');
    EXPECT_EQ(codePage437(0xDB), U'\u2588');
    EXPECT_EQ(codePage437(0xFF), U' ');
    std::string utf8;
    for (const char32_t symbol : {U'a', U'\u00E9', U'\u2588', U'\U0001FB00'})
        appendUtf8(symbol, utf8);
    EXPECT_EQ(utf8, "a\xc3\xa9\xe2\x96\x88\xf0\x9f\xac\x80");
}

} // namespace
