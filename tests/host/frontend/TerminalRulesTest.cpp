#include "host/frontend/TerminalRules.h"

#include <gtest/gtest.h>
#include <vector>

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

TEST(TerminalRules, AHostScreensWordsTakeARowEachAndItsPicturesTheRest) {
    const ScreenLineShape words{false, 8, false}, none{false, 8, true}, paper{true, 146, false},
        bar{true, 6, false};
    struct Case {
        std::vector<ScreenLineShape> lines;
        int rows;
        std::vector<int> taken;
    };
    const std::vector<Case> cases{
        // Lines without words take no row; the two strips share what is left, the bar a row.
        {{words, none, paper, words, paper, words, bar, words}, 24, {1, 0, 10, 1, 9, 1, 1, 1}},
        {{words, paper, bar}, 10, {1, 8, 1}},
        // Too few rows: words go from the bottom, then pictures keep a row each.
        {{words, paper, words, paper, words}, 4, {1, 1, 1, 1, 0}},
        {{words, paper, paper}, 2, {0, 1, 1}},
        {{paper, paper, bar}, 2, {1, 1, 0}},
    };
    for (size_t i = 0; i < cases.size(); ++i)
        EXPECT_EQ(hostScreenRows(cases[i].lines, cases[i].rows), cases[i].taken) << "case " << i;
}

TEST(TerminalRules, FramesWaitForTheirTimeAndForTheLastToGo) {
    struct Case {
        bool changed;
        double now, last;
        TerminalGraphics graphics;
        size_t unsent;
        bool due;
    };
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

} // namespace
