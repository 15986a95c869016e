#include "common/DisplaySurface.h"

#include "common/ModuleError.h"
#include "support/StandaloneVideo.h"
#include "support/TestMachine.h"

#include <gtest/gtest.h>
#include <random>
#include <set>
#include <utility>

namespace {

using Points = std::set<std::pair<int, int>>;

class ChartModeTest : public ::testing::Test {
protected:
    void SetUp() override { surface.selectMode(graphicsMode640x200); }

    // Every attribute-1 pixel of the screen.
    Points inkedPixels() const {
        Points points;
        for (int y = 0; y < 200; ++y)
            for (int x = 0; x < 640; ++x)
                if (video.pixel(x, y) == 1) points.insert({x, y});
        return points;
    }

    ErrorCode failureOf(auto&& operation) {
        try {
            operation();
        } catch (const ModuleError& error) {
            return error.code;
        }
        ADD_FAILURE() << "no error";
        return ErrorCode{};
    }

    StandaloneVideo standalone;
    VideoAdapter& video = standalone.video;
    DisplaySurface surface{video};
};

TEST_F(ChartModeTest, FillBoxOrdersAndClipsCorners) {
    surface.fillBox(640, 147, 500, 40, 1);
    const Points inked = inkedPixels();
    EXPECT_EQ(inked.size(), size_t(140 * 108));
    EXPECT_TRUE(inked.count({500, 40}) && inked.count({639, 147}));
    EXPECT_FALSE(inked.count({499, 40}) || inked.count({500, 148}));
}

TEST_F(ChartModeTest, ColourNumbersMapToTwoAttributes) {
    for (const auto& [colour, attribute] : std::vector<std::pair<int, int>>{
             {0, 0}, {1, 1}, {10, 1}, {15, 1}, {256, 0}, {257, 1}, {-1, 1}}) {
        surface.fillBox(0, 0, 0, 0, colour == 0 ? 1 : 0);
        surface.fillBox(0, 0, 0, 0, colour);
        EXPECT_EQ(video.pixel(0, 0), attribute) << "colour " << colour;
    }
}

TEST_F(ChartModeTest, LinesFollowTheDecisionRule) {
    struct Case {
        int x1, y1, x2, y2;
        Points expected;
    };
    const std::vector<Case> cases{
        {0, 0, 4, 1, {{0, 0}, {1, 1}, {2, 1}, {3, 1}, {4, 1}}},
        {4, 1, 0, 0, {{0, 0}, {1, 1}, {2, 1}, {3, 1}, {4, 1}}}, // same end points, same pixels
        {10, 10, 11, 14, {{10, 10}, {11, 11}, {11, 12}, {11, 13}, {11, 14}}},
        {10, 14, 11, 10, {{10, 14}, {11, 13}, {11, 12}, {11, 11}, {11, 10}}},
        {5, 5, 8, 8, {{5, 5}, {6, 6}, {7, 7}, {8, 8}}},
        {3, 7, 3, 4, {{3, 4}, {3, 5}, {3, 6}, {3, 7}}},
        {-2, 0, 2, 0, {{0, 0}, {1, 0}, {2, 0}}}, // clipped, not shifted
        {637, 199, 642, 201, {{637, 199}}},
    };
    for (const Case& c : cases) {
        surface.clearScreen();
        surface.drawLine(float(c.x1), float(c.y1), float(c.x2), float(c.y2), 1);
        EXPECT_EQ(inkedPixels(), c.expected)
            << "(" << c.x1 << "," << c.y1 << ")-(" << c.x2 << "," << c.y2 << ")";
    }
}

// The chart mode's bit-plane line walk against the same rule drawn pixel by pixel in 12h.
TEST(DisplaySurfaceLines, TheBitPlaneWalkMatchesThePixelWalk) {
    std::mt19937 random(11);
    StandaloneVideo chart, wide;
    DisplaySurface chartSurface(chart.video), wideSurface(wide.video);
    chartSurface.selectMode(graphicsMode640x200);
    wideSurface.selectMode(graphicsMode640x480);
    for (int round = 0; round < 400; ++round) {
        const auto coordinate = [&](int size) {
            return float(int(random() % unsigned(size + 40)) - 20);
        };
        const float x1 = coordinate(640), y1 = coordinate(200), x2 = coordinate(640),
                    y2 = coordinate(200);
        const int colour = round % 3 == 0 ? 0 : 1;
        chartSurface.drawLine(x1, y1, x2, y2, colour);
        wideSurface.drawLine(x1, y1, x2, y2, colour);
        for (int y = 0; y < 200; ++y)
            for (int x = 0; x < 640; ++x)
                ASSERT_EQ(chart.video.pixel(x, y), wide.video.pixel(x, y))
                    << "(" << x1 << "," << y1 << ")-(" << x2 << "," << y2 << ") at " << x << ","
                    << y;
    }
}

TEST_F(ChartModeTest, FloatCoordinatesRoundHalfToEvenAndOverflow) {
    surface.drawLine(77.5f, 78.5f, 77.5f, 78.5f, 1);
    EXPECT_EQ(inkedPixels(), (Points{{78, 78}}));
    EXPECT_EQ(failureOf([&] { surface.drawLine(0, 0, 32767.5f, 0, 1); }), ErrorCode::Overflow);
    EXPECT_EQ(failureOf([&] { surface.fillBox(-32768.6f, 0, 0, 0, 1); }), ErrorCode::Overflow);
    surface.drawLine(-32768, 100, 32767, 100, 1); // the whole 16-bit range is fine
    EXPECT_EQ(inkedPixels().size(), size_t(1 + 640));
}

TEST_F(ChartModeTest, Radius15CircleAtTheRightEdgeKeepsItsLeftHalf) {
    surface.fillBox(0, 0, 639, 199, 1);
    surface.drawCircle(637, 92, 15, 0, 1);
    Points expected;
    const std::vector<std::pair<int, int>> pairs{{0, 15}, {1, 15}, {2, 15},  {3, 15},
                                                 {4, 14}, {5, 14}, {6, 14},  {7, 13},
                                                 {8, 13}, {9, 12}, {10, 11}, {11, 10}};
    for (const auto& [x, y] : pairs)
        for (const auto& [dx, dy] : std::vector<std::pair<int, int>>{
                 {x, y}, {-x, y}, {x, -y}, {-x, -y}, {y, x}, {-y, x}, {y, -x}, {-y, -x}})
            if (637 + dx <= 639) expected.insert({637 + dx, 92 + dy});
    Points drawn;
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 640; ++x)
            if (video.pixel(x, y) == 0) drawn.insert({x, y});
    EXPECT_EQ(drawn, expected);
    EXPECT_EQ(drawn.begin()->first, 622); // leftmost x, and nothing wrapped to the left edge
}

TEST_F(ChartModeTest, CircleRadiusFailures) {
    EXPECT_EQ(failureOf([&] { surface.drawCircle(100, 100, -1, 1); }),
              ErrorCode::IllegalFunctionCall);
    EXPECT_EQ(failureOf([&] { surface.drawCircle(100, 100, 32768, 1); }), ErrorCode::Overflow);
}

TEST_F(ChartModeTest, CaptureOfTheChartBandHasItsSize) {
    std::array<uint16_t, 2501> buffer{};
    surface.captureRect(2, 56, 540, 128, buffer);
    EXPECT_EQ(buffer[0], 539);
    EXPECT_EQ(buffer[1], 73);
    surface.captureRect(540, 128, 4, 56, buffer);
    EXPECT_EQ(buffer[0], 537);
}

TEST_F(ChartModeTest, CaptureFormatIsRowsOfBytesMostSignificantBitFirst) {
    surface.fillBox(10, 20, 10, 20, 1);
    surface.fillBox(19, 20, 19, 21, 1);
    std::array<uint16_t, 16> buffer{};
    surface.captureRect(10, 20, 19, 21, buffer);
    const auto* bytes = reinterpret_cast<const uint8_t*>(buffer.data());
    EXPECT_EQ(buffer[0], 10);
    EXPECT_EQ(buffer[1], 2);
    // Row 20: pixels 10 and 19; row 21: pixel 19. Spare low bits are zero.
    EXPECT_EQ(bytes[4], 0x80);
    EXPECT_EQ(bytes[5], 0x40);
    EXPECT_EQ(bytes[6], 0x00);
    EXPECT_EQ(bytes[7], 0x40);
}

TEST_F(ChartModeTest, CaptureTooBigForTheBufferFailsAndWritesNothing) {
    std::array<uint16_t, 8> buffer{};
    buffer.fill(0xABCD);
    // 4 + 2 rows of 7 bytes = 18 bytes > 16.
    EXPECT_EQ(failureOf([&] { surface.captureRect(0, 0, 49, 1, buffer); }),
              ErrorCode::IllegalFunctionCall);
    for (uint16_t word : buffer)
        EXPECT_EQ(word, 0xABCD);
    surface.captureRect(0, 0, 47, 1, buffer); // 4 + 2 x 6 = 16 bytes fits exactly
}

TEST_F(ChartModeTest, PasteBoundsAndActionFailuresDrawNothing) {
    std::array<uint16_t, 2501> buffer{};
    surface.fillBox(0, 0, 99, 9, 1);
    surface.captureRect(0, 0, 99, 9, buffer);
    surface.clearScreen();
    EXPECT_EQ(failureOf([&] { surface.pasteRect(541, 0, buffer, PasteAction::Replace); }),
              ErrorCode::IllegalFunctionCall);
    EXPECT_EQ(failureOf([&] { surface.pasteRect(0, 191, buffer, PasteAction::Replace); }),
              ErrorCode::IllegalFunctionCall);
    EXPECT_EQ(failureOf([&] { surface.pasteRect(0, 0, buffer, PasteAction{5}); }),
              ErrorCode::IllegalFunctionCall);
    EXPECT_TRUE(inkedPixels().empty());
    surface.pasteRect(540, 190, buffer, PasteAction::Replace); // far corner exactly on (639,199)
    EXPECT_EQ(inkedPixels().size(), size_t(1000));
}

TEST_F(ChartModeTest, PasteOfAHeaderLargerThanTheBufferFails) {
    std::array<uint16_t, 4> buffer{640, 200, 0, 0};
    EXPECT_EQ(failureOf([&] { surface.pasteRect(0, 0, buffer, PasteAction::Replace); }),
              ErrorCode::IllegalFunctionCall);
}

// Every action code, at every bit alignment, against a pixel-by-pixel model.
TEST_F(ChartModeTest, PasteActionsMatchAPixelModel) {
    std::mt19937 random(7);
    std::array<uint16_t, 2501> buffer{};
    for (int round = 0; round < 60; ++round) {
        for (int y = 0; y < 200; y += 1)
            for (int x = 0; x < 640; ++x)
                video.setPixel(x, y, uint8_t(random() & 1));
        const int width = 1 + int(random() % 150), height = 1 + int(random() % 20);
        const int sx = int(random() % (640 - width)), sy = int(random() % (200 - height));
        const int dx = int(random() % (641 - width)), dy = int(random() % (201 - height));
        const int action = round % 5;
        surface.captureRect(float(sx), float(sy), float(sx + width - 1), float(sy + height - 1),
                            buffer);
        std::vector<int> before(640 * 200), source(size_t(width * height));
        for (int y = 0; y < 200; ++y)
            for (int x = 0; x < 640; ++x)
                before[size_t(y * 640 + x)] = video.pixel(x, y);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                source[size_t(y * width + x)] = video.pixel(sx + x, sy + y);
        surface.pasteRect(float(dx), float(dy), buffer, PasteAction(action));
        for (int y = 0; y < 200; ++y)
            for (int x = 0; x < 640; ++x) {
                int expected = before[size_t(y * 640 + x)];
                if (x >= dx && x < dx + width && y >= dy && y < dy + height) {
                    const int s = source[size_t((y - dy) * width + (x - dx))];
                    const int results[5] = {expected | s, expected & s, 1 - s, s, expected ^ s};
                    expected = results[action];
                }
                ASSERT_EQ(video.pixel(x, y), expected)
                    << "action " << action << " at " << x << "," << y << " width " << width;
            }
    }
}

TEST_F(ChartModeTest, SelectingTheCurrentModeChangesNothing) {
    surface.fillBox(3, 3, 9, 9, 1);
    surface.setPalette(1, 4);
    surface.setCursor(5, 7);
    surface.selectMode(graphicsMode640x200);
    EXPECT_EQ(inkedPixels().size(), size_t(49));
    EXPECT_EQ(video.paletteRegister(1), 4);
    EXPECT_EQ(surface.cursorRow(), 5);
    EXPECT_EQ(surface.cursorColumn(), 7);
}

TEST_F(ChartModeTest, RealModeChangesBlankAndLoadTheDefaultPalette) {
    surface.fillBox(3, 3, 9, 9, 1);
    surface.setPalette(0, 9);
    surface.selectMode(graphicsMode320x200);
    surface.selectMode(graphicsMode640x200);
    EXPECT_TRUE(inkedPixels().empty());
    EXPECT_EQ(video.attributeColour(0), (Rgb{0, 0, 0}));
    EXPECT_EQ(video.attributeColour(1), (Rgb{255, 255, 255}));
    EXPECT_EQ(surface.cursorRow(), 1);
}

TEST_F(ChartModeTest, PaletteTakesColourNumbersAndChecksThem) {
    surface.setPalette(1, 6);
    EXPECT_EQ(video.paletteRegister(1), 6);
    EXPECT_EQ(video.attributeColour(1), (Rgb{0xAA, 0x55, 0x00})); // brown
    surface.setPalette(0, 9);
    EXPECT_EQ(video.paletteRegister(0), 25);
    EXPECT_EQ(video.attributeColour(0), (Rgb{0x55, 0x55, 0xFF}));
    for (const auto& [attribute, colour] :
         std::vector<std::pair<int, int>>{{2, 1}, {-1, 1}, {0, 16}, {1, -1}})
        EXPECT_EQ(failureOf([&, a = attribute, c = colour] { surface.setPalette(a, c); }),
                  ErrorCode::IllegalFunctionCall);
}

TEST_F(ChartModeTest, CursorLimitsAreTheTextGrid) {
    surface.setCursor(25, 80);
    for (const auto& [row, column] :
         std::vector<std::pair<int, int>>{{0, 1}, {26, 1}, {1, 0}, {1, 81}})
        EXPECT_EQ(failureOf([&, r = row, c = column] { surface.setCursor(r, c); }),
                  ErrorCode::IllegalFunctionCall);
}

TEST_F(ChartModeTest, PrintLineWritesWholeCellsAndScrollsOnlyFromTheWindowBottom) {
    surface.fillBox(0, 0, 639, 199, 1);
    surface.setCursor(23, 1);
    surface.printLine(" A ");
    EXPECT_EQ(surface.cursorRow(), 24);
    EXPECT_EQ(surface.cursorColumn(), 1);
    for (int y = 176; y < 184; ++y)
        for (int x = 0; x < 8; ++x)
            EXPECT_EQ(video.pixel(x, y), 0) << "leading blank cell " << x << "," << y;
    EXPECT_EQ(video.pixel(8 + 0, 176 + 1), 0); // the glyph's own background
    EXPECT_EQ(video.pixel(8 + 3, 176 + 0), 1); // top of the A
    EXPECT_EQ(video.pixel(24, 176), 1);        // beyond the text, untouched
    surface.printLine("B");                    // on row 24, the window's bottom: the window scrolls
    EXPECT_EQ(surface.cursorRow(), 24);
    EXPECT_EQ(video.pixel(8 + 3, 168), 1); // the A moved up a row
    EXPECT_EQ(video.pixel(0, 199), 1);     // row 25 is outside the window
}

TEST(DisplaySurfaceModes, ModesNeedTheirAdapter) {
    struct Case {
        AdapterKind adapter;
        int mode;
        bool shown;
    };
    for (const Case& c : std::vector<Case>{{AdapterKind::Monochrome, 6, false},
                                           {AdapterKind::Cga, 6, true},
                                           {AdapterKind::Ega, 0x12, false},
                                           {AdapterKind::Mcga, 0x12, false},
                                           {AdapterKind::Vga, 0x12, true},
                                           {AdapterKind::Vga, 7, false}}) {
        StandaloneVideo standalone(c.adapter);
        VideoAdapter& video = standalone.video;
        DisplaySurface surface(video);
        bool shown = true;
        try {
            surface.selectMode(c.mode);
        } catch (const ModuleError& error) {
            EXPECT_EQ(error.code, ErrorCode::IllegalFunctionCall);
            shown = false;
        }
        EXPECT_EQ(shown, c.shown) << "mode " << c.mode;
    }
}

TEST(DisplaySurfaceModes, PaletteNeedsPaletteRegisters) {
    for (AdapterKind adapter : {AdapterKind::Cga, AdapterKind::Mcga}) {
        StandaloneVideo standalone(adapter);
        VideoAdapter& video = standalone.video;
        DisplaySurface surface(video);
        surface.selectMode(graphicsMode640x200);
        EXPECT_THROW(surface.setPalette(0, 1), ModuleError);
    }
}

TEST(DisplaySurfaceModes, TextSizeAndScreenStateRestore) {
    StandaloneVideo standalone;
    VideoAdapter& video = standalone.video;
    DisplaySurface surface(video);
    surface.noteScreenState(); // 80x25 text
    surface.selectMode(graphicsMode640x480);
    EXPECT_EQ(video.rows(), 30);
    surface.setTextSize(80, 60);
    EXPECT_EQ(video.rows(), 60);
    EXPECT_EQ(video.cellHeight(), 8);
    EXPECT_THROW(surface.setTextSize(80, 43), ModuleError);
    surface.restoreScreenState();
    EXPECT_EQ(video.mode().number, textMode80x25);
    EXPECT_EQ(video.rows(), 25);

    surface.selectMode(graphicsMode640x480);
    surface.setTextSize(80, 60);
    surface.noteScreenState();
    video.setPixel(5, 5, 3);
    video.setPaletteRegister(3, 0);
    surface.restoreScreenState(); // same mode and size: content stays, palette back to default
    EXPECT_EQ(video.pixel(5, 5), 3);
    EXPECT_EQ(video.paletteRegister(3), 3);
}

} // namespace
