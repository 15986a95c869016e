/*
 * Draws the recorder panel on a test machine and reads the screen back pixel by pixel. The fixture
 * draws it once before each test; the tests then compare the housing with a computed set of
 * background points, the rest of the screen with blank, and the instruction text with the font.
 * The last test spoils the chart, the palette and the pen column and draws again, to separate what
 * a redraw resets from what it keeps.
 */
#include "display/RecorderPanel.h"

#include "platform/video/Glyphs.h"
#include "support/TestMachine.h"

#include <gtest/gtest.h>
#include <set>
#include <string_view>
#include <utility>

namespace {

using Points = std::set<std::pair<int, int>>;

// The midpoint outline of radius 15, only the points that fall on the screen.
Points ringOutline(int cx, int cy) {
    // One eighth of the circle; the eight mirrored offsets below complete it, and the set drops
    // points that coincide. Only the right edge is clipped, which is enough for centres near
    // column 637 and row 92.
    static const std::pair<int, int> pairs[] = {{0, 15}, {1, 15}, {2, 15},  {3, 15},
                                                {4, 14}, {5, 14}, {6, 14},  {7, 13},
                                                {8, 13}, {9, 12}, {10, 11}, {11, 10}};
    Points points;
    for (const auto& [x, y] : pairs)
        for (const auto& [dx, dy] :
             {std::pair{x, y}, {-x, y}, {x, -y}, {-x, -y}, {y, x}, {-y, x}, {y, -x}, {-y, -x}})
            if (cx + dx <= 639) points.insert({cx + dx, cy + dy});
    return points;
}

class RecorderPanelTest : public ::testing::Test {
protected:
    void SetUp() override { drawRecorderPanel(*test.module); }
    int pixel(int x, int y) const { return test.pixel(x, y); }
    TestMachine test;
};

TEST_F(RecorderPanelTest, HousingSlotRingAndMarks) {
    // Two rings one column apart: the second reaches 636 - 15 = 621, one column further left than
    // the first.
    Points background = ringOutline(637, 92);
    background.merge(ringOutline(636, 92));
    // Two marks of 3 by 3 pixels, at rows 86 to 88 and 96 to 98.
    for (int y = 86; y <= 88; ++y)
        for (int x = 634; x <= 636; ++x)
            background.insert({x, y}), background.insert({x, y + 10});
    for (int y = 40; y <= 147; ++y)
        for (int x = 500; x <= 639; ++x) {
            const bool slot = x <= 543 && y >= 54 && y <= 130;
            // The condition groups as (slot or background point) ? 0 : 1.
            const int expected = slot || background.count({x, y}) ? 0 : 1;
            ASSERT_EQ(pixel(x, y), expected) << x << "," << y;
        }
    EXPECT_EQ(pixel(620, 92), 1); // the arm's pivot stands just left of the ring
    EXPECT_EQ(pixel(621, 92), 0);
    EXPECT_EQ(pixel(639, 77), 0);
    EXPECT_EQ(pixel(639, 107), 0);
}

TEST_F(RecorderPanelTest, NothingElseOutsideTheText) {
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 640; ++x) {
            const bool housing = x >= 500 && y >= 40 && y <= 147;
            // 46 cells of 8 pixels from x 8 end at 375; text rows 21 to 23 cover y 160 to 183.
            const bool text = x >= 8 && x <= 375 && y >= 160 && y <= 183;
            if (!housing && !text) {
                ASSERT_EQ(pixel(x, y), 0) << x << "," << y;
            }
        }
}

// Each line's cells on the screen, byte for byte the font's glyphs of the text as written here,
// its blank cells included.
TEST_F(RecorderPanelTest, InstructionLinesWriteEveryCellBlanksIncluded) {
    struct Line {
        int row;
        std::string_view text;
    };
    for (const Line& line : {Line{21, " Press ']'and '[' to change the ~paper speed~ "},
                             Line{22, " Press 'F'to alternate the fore color         "},
                             Line{23, " Press 'B'to alternate the background color   "}}) {
        // Guards the expected text itself: a lost trailing blank would leave its cell unchecked.
        ASSERT_EQ(line.text.size(), 46u);
        const int top = (line.row - 1) * 8;
        for (size_t i = 0; i < line.text.size(); ++i) {
            const int left = (1 + int(i)) * 8; // the lines start in column 2
            for (int y = 0; y < 8; ++y) {
                int byte = 0;
                // The leftmost pixel is the glyph byte's highest bit.
                for (int x = 0; x < 8; ++x)
                    byte |= pixel(left + x, top + y) << (7 - x);
                ASSERT_EQ(byte, glyph8x8(uint8_t(line.text[i]))[size_t(y)])
                    << "row " << line.row << " cell " << i << " ('" << line.text[i] << "') line "
                    << y;
            }
        }
    }
    EXPECT_EQ(test.module->surface.cursorRow(), 24);
    EXPECT_EQ(test.module->surface.cursorColumn(), 1);
    EXPECT_EQ(test.module->state.penX, 535);
}

TEST_F(RecorderPanelTest, ARedrawWipesTheChartAndKeepsThePalette) {
    test.module->surface.setPalette(1, 3);
    // Inks the whole chart band, so that the zeros below can only come from the redraw.
    test.module->surface.fillBox(0, 56, 540, 128, 1);
    test.module->state.penX = 538;
    drawRecorderPanel(*test.module);
    EXPECT_EQ(test.machine.video.paletteRegister(1), 3);
    EXPECT_EQ(pixel(100, 90), 0);
    EXPECT_EQ(pixel(536, 90), 0);
    EXPECT_EQ(test.module->state.penX, 535);
}

} // namespace
