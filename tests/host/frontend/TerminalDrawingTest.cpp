/*
 * Checks the decisions behind drawing on a terminal without needing one: what the environment
 * tells of its abilities, where a picture or a text screen goes, when a frame is due, and which
 * bytes are sent for changed cells. Most tests run a table of inputs through a free function.
 * CellPainter is different: it remembers the colours it last set, so the order of its paint and
 * forget calls matters. The last test covers which front ends are tried, and in what order.
 */
#include "host/FrontEndChoice.h"
#include "host/frontend/TerminalCells.h"
#include "host/frontend/TerminalRules.h"

#include <gtest/gtest.h>

namespace {

TEST(TerminalRules, TraitsFromTheEnvironment) {
    struct Case {
        TerminalEnvironment environment;
        bool usable;
        TerminalGraphics graphics;
        TerminalColours colours;
    };
    using G = TerminalGraphics;
    using C = TerminalColours;
    // Either the name xterm-kitty or a non-empty third string selects Kitty. The screen row leaves
    // the fourth string empty, so the name alone is enough to rule images out; its colours still
    // follow the second string. A terminal that is not usable gets the plainest traits.
    const std::vector<Case> cases{
        {{"xterm-256color", "", "", ""}, true, G::Symbols, C::Indexed240},
        {{"xterm-256color", "truecolor", "", ""}, true, G::Symbols, C::Truecolor},
        {{"xterm-256color", "24bit", "", ""}, true, G::Symbols, C::Truecolor},
        {{"xterm-direct", "", "", ""}, true, G::Symbols, C::Truecolor},
        {{"xterm-kitty", "", "", ""}, true, G::Kitty, C::Truecolor},
        {{"xterm-256color", "truecolor", "1", ""}, true, G::Kitty, C::Truecolor},
        // Through tmux or screen kitty's images do not arrive.
        {{"tmux-256color", "", "1", "/tmp/tmux-0/default,1,0"}, true, G::Symbols, C::Indexed240},
        {{"screen", "truecolor", "1", ""}, true, G::Symbols, C::Truecolor},
        {{"dumb", "", "", ""}, false, G::Symbols, C::Indexed240},
        {{"", "", "", ""}, false, G::Symbols, C::Indexed240},
    };
    for (const Case& test : cases) {
        const TerminalTraits traits = terminalTraits(test.environment);
        EXPECT_EQ(traits.usable, test.usable) << test.environment.term;
        EXPECT_EQ(traits.graphics, test.graphics) << test.environment.term;
        EXPECT_EQ(traits.colours, test.colours) << test.environment.term;
    }
}

TEST(TerminalRules, PicturesKeepTheScreensShape) {
    struct Case {
        int columns, rows;
        double aspect;
        TerminalGraphics graphics;
        CellArea expected;
    };
    // The picture is 4:3 and the aspect is a cell's height over its width. For 80x24 at 2.0, 24
    // rows are 48 cell widths high, so the picture is 48 * 4 / 3 = 64 columns wide and starts at
    // column (80 - 64) / 2 = 8. At 40x50 the width decides: 40 * 3 / 4 / 2 = 15 rows, starting at
    // row 17 after rounding 17.5 down. Neither the row kept free for images nor an empty terminal
    // brings a side below 1.
    const std::vector<Case> cases{
        {80, 24, 2.0, TerminalGraphics::Symbols, {8, 0, 64, 24}},
        {100, 30, 2.0, TerminalGraphics::Symbols, {10, 0, 80, 30}},
        // Narrow: the width bounds it, centred down.
        {40, 50, 2.0, TerminalGraphics::Symbols, {0, 17, 40, 15}},
        // Cells whose pixels the terminal told: 9x18 is 2, 10x20 too; 8x8 square cells.
        {120, 40, 1.0, TerminalGraphics::Symbols, {33, 0, 53, 40}},
        // Images stay off the last row.
        {100, 31, 2.0, TerminalGraphics::Sixel, {10, 0, 80, 30}},
        {1, 1, 2.0, TerminalGraphics::Kitty, {0, 0, 1, 1}},
        {0, 0, 2.0, TerminalGraphics::Symbols, {0, 0, 1, 1}},
    };
    for (const Case& test : cases)
        EXPECT_EQ(pictureArea(test.columns, test.rows, test.aspect, test.graphics), test.expected)
            << test.columns << "x" << test.rows;
}

TEST(TerminalRules, TextScreensFitOrFollowTheCursor) {
    struct Case {
        int columns, rows, textColumns, textRows, cursorRow;
        TextArea expected;
    };
    // The last number expected is the first text row shown. It stays 0 while the cursor fits, and
    // otherwise puts the cursor on the bottom line: cursor row 22 in 20 rows gives 22 - 20 + 1 =
    // 3. Columns do not scroll; 80 are cut to the first 60. A text screen with room to spare is
    // centred, at (30 - 25) / 2 = 2 rows down.
    const std::vector<Case> cases{
        {100, 30, 80, 25, 0, {{10, 2, 80, 25}, 0}}, {80, 25, 80, 25, 24, {{0, 0, 80, 25}, 0}},
        {60, 20, 80, 25, 3, {{0, 0, 60, 20}, 0}},   {60, 20, 80, 25, 22, {{0, 0, 60, 20}, 3}},
        {60, 20, 80, 60, 59, {{0, 0, 60, 20}, 40}},
    };
    for (const Case& test : cases)
        EXPECT_EQ(
            textArea(test.columns, test.rows, test.textColumns, test.textRows, test.cursorRow),
            test.expected)
            << test.columns << "x" << test.rows << " cursor " << test.cursorRow;
}

TEST(TerminalRules, FramesWaitForTheirTimeAndForTheLastToGo) {
    struct Case {
        bool changed;
        double now, last;
        TerminalGraphics graphics;
        size_t unsent;
        bool due;
    };
    // Images wait longer than symbols: Sixel is not yet due after 0.05 s, while Symbols is after
    // 0.04 s. Output still unsent holds a frame back however long ago the last one was, here 4 s.
    const std::vector<Case> cases{
        {true, 1.0, 0.0, TerminalGraphics::Symbols, 0, true},
        {false, 1.0, 0.0, TerminalGraphics::Symbols, 0, false},
        {true, 1.0, 0.99, TerminalGraphics::Symbols, 0, false},
        {true, 1.04, 1.0, TerminalGraphics::Symbols, 0, true},
        {true, 1.05, 1.0, TerminalGraphics::Sixel, 0, false},
        {true, 1.1, 1.0, TerminalGraphics::Kitty, 0, true},
        {true, 5.0, 1.0, TerminalGraphics::Symbols, 1, false},
    };
    for (size_t i = 0; i < cases.size(); ++i) {
        const Case& test = cases[i];
        EXPECT_EQ(frameDue(test.changed, test.now, test.last, test.graphics, test.unsent), test.due)
            << "case " << i;
    }
}

TEST(TerminalCells, OnlyChangedCellsAreSentAndColoursOnlyWhenTheyChange) {
    // Column 3, row 1, three cells wide and one high, counted from 0. Terminal positions count
    // from 1, hence the 2;4H in the expected text.
    const CellArea area{3, 1, 3, 1};
    CellPainter painter;
    std::string out;
    const std::vector<TerminalCell> first{
        {U' ', 0x111111, 0x0000AA}, {U' ', 0x222222, 0x0000AA}, {U'\u2588', 0xFFFFFF, 0}};
    // With no earlier cells to compare against, every cell is sent.
    painter.paint({}, first, area, TerminalColours::Truecolor, out);
    // A space needs only its background; a full block is sent as a space of its colour.
    EXPECT_EQ(out, "\x1b[2;4H\x1b[48;2;0;0;170m  \x1b[48;2;255;255;255m ");

    // Only the collected text is cleared. The painter still knows that the background was last set
    // to white, which is why the next output sets just a foreground.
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
    // Painted to leave the pen's background at 0x0000AA; its text is thrown away. The marked row
    // then has to set only its foreground, once for both letters.
    painter.paint({}, blank, {0, 0, 4, 1}, TerminalColours::Truecolor, out);
    out.clear();
    painter.paint(blank, marked, {0, 0, 4, 1}, TerminalColours::Truecolor, out);
    EXPECT_EQ(out, "\x1b[1;1H\x1b[38;2;255;255;255mx y");

    out.clear();
    // Without this the painter would go on from the colours of the row before; after it, both
    // colours are sent.
    painter.forget();
    // In this mode a cell's colours are palette indexes, not RGB values.
    painter.paint({}, {{U'x', 231, 19}}, {0, 0, 1, 1}, TerminalColours::Indexed240, out);
    EXPECT_EQ(out, "\x1b[1;1H\x1b[38;5;231;48;5;19mx");
}

TEST(TerminalCells, ColoursGoOntoTheScreensPalette) {
    const Rgb palette[2] = {{0, 0, 0xAA}, {0xFF, 0xFF, 0xFF}};
    struct Case {
        uint32_t foreground, background, snappedForeground, snappedBackground;
    };
    // Taken alone, 0xB6B6E6 is nearer to white than to blue, so both colours of the cell would
    // turn white and the line would vanish. Two different colours are therefore kept apart: the
    // one that is exactly white stays white and the other becomes blue, whichever of them is the
    // foreground. Equal colours, as in the last row, stay equal.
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
    // In the 256-colour palette the cube starts at 16 with levels 0, 95, 135, 175, 215 and 255, at
    // index 16 + 36 * red + 6 * green + blue. Blue 0xAA is 170, nearest to 175 at level 3, so 16 +
    // 3 = 19.
    EXPECT_EQ(nearestIndexed240({0, 0, 0xAA}), 19);
    EXPECT_EQ(nearestIndexed240({0xFF, 0xFF, 0xFF}), 231);
    EXPECT_EQ(nearestIndexed240({0, 0, 0}), 16);
    // The grey ramp starts at 232 with 8 and goes up by 10, so entry 240 is 88, only 3 away from
    // 0x55 (85); the cube's nearest grey level is 95.
    EXPECT_EQ(nearestIndexed240({0x55, 0x55, 0x55}), 240); // a grey, not the cube's
    // Levels 3, 1 and 0 give 16 + 108 + 6 = 130.
    EXPECT_EQ(nearestIndexed240({0xAA, 0x55, 0}), 130);
    EXPECT_EQ(codePage437('A'), U'A');
    EXPECT_EQ(codePage437(0), U' ');
    // Codes below 32 map to the symbols the PC shows for them, not to control characters, which
    // would upset a terminal.
    EXPECT_EQ(codePage437(0x03), U'\u2665');
    EXPECT_EQ(codePage437(0xB3), U'\u2502');
    EXPECT_EQ(codePage437(0xDB), U'\u2588');
    EXPECT_EQ(codePage437(0xFF), U' ');
    std::string utf8;
    // One symbol for each UTF-8 length from one to four bytes, all appended to the same string.
    for (const char32_t symbol : {U'a', U'\u00E9', U'\u2588', U'\U0001FB00'})
        appendUtf8(symbol, utf8);
    EXPECT_EQ(utf8, "a\xc3\xa9\xe2\x96\x88\xf0\x9f\xac\x80");
}

TEST(FrontEndChoice, AWindowThenTheTerminalThenHeadless) {
    using K = FrontEndKind;
    struct Case {
        VideoChoice video;
        bool onTerminal;
        std::vector<FrontEndKind> expected;
    };
    // Only Auto gives a list to fall back through, and it leaves out the terminal when there is
    // none. An explicit choice stands alone, even Terminal with onTerminal false, so nothing else
    // is tried in its place.
    const std::vector<Case> cases{
        {VideoChoice::Auto, true, {K::Window, K::Terminal, K::Headless}},
        {VideoChoice::Auto, false, {K::Window, K::Headless}},
        {VideoChoice::Window, true, {K::Window}},
        {VideoChoice::Terminal, false, {K::Terminal}},
        {VideoChoice::Headless, true, {K::Headless}},
    };
    for (const Case& test : cases)
        EXPECT_EQ(frontEndsToTry(test.video, test.onTerminal), test.expected)
            << int(test.video) << " " << test.onTerminal;
}

} // namespace
