#include "common/DisplaySurface.h"

#include "common/ModuleError.h"
#include "support/ChartModeFixture.h"
#include "support/PlaneAloneComparison.h"
#include "support/StandaloneVideo.h"

#include <array>
#include <gtest/gtest.h>
#include <limits>
#include <random>
#include <string>
#include <utility>
#include <vector>

namespace {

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

// After a paper advance the band is kept column by column: a line from above it into it is drawn
// into the band too, not only where its first row lies, on either path a line may take.
TEST(DisplaySurfaceLines, ALineIntoTheKeptBandShowsAsOnThePlaneAlone) {
    for (const VideoShortcuts& shortcuts : everyShortcutSetting) {
        SCOPED_TRACE(describe(shortcuts));
        PlaneAloneComparison pair(shortcuts);
        pair.both("an advance", [](Side& s) {
            s.surface.fillBox(150, 60, 300, 100, 1);
            s.surface.captureRect(2, 56, 540, 128, *s.buffer);
            s.surface.pasteRect(0, 56, *s.buffer, PasteAction::Replace);
        });
        pair.both("a line from (100,30) into the band at (180,80)",
                  [](Side& s) { s.surface.drawLine(100, 30, 180, 80, 1); });
        pair.both("a line from (140,20) out of the band's ink at (200,95)",
                  [](Side& s) { s.surface.drawLine(140, 20, 200, 95, 0); });
        pair.expectSameFrame();
    }
}

// The pen's columns and the paper's boxes go straight into the kept band when their ends round
// into it, and the pen arm's lines into the lines held: columns and boxes at and around the
// band's fresh end, the arm right of it, ends on and off halves, in either order, past the band,
// past 16 bits, NaN and infinite, and the same in a mode without a band, all as on the plane
// alone.
TEST(DisplaySurfaceLines, ColumnsAndBoxesAtAnyFloatEndsShowAsOnThePlaneAlone) {
    constexpr float nan = std::numeric_limits<float>::quiet_NaN();
    constexpr float infinity = std::numeric_limits<float>::infinity();
    const std::array<float, 9> fractions{0, 0.5f, -0.5f, 1.5f, 0.49f, -0.51f, 0.25f, 2.5f, -1.5f};
    const std::array<float, 6> nearFractions{0, 0.5f, -0.5f, 0.49f, -0.51f, 0.25f};
    const std::array<float, 8> wild{-1, 200, 32767.5f, -32768.6f, 40000, nan, infinity, -infinity};
    for (const VideoShortcuts& shortcuts : everyShortcutSetting) {
        SCOPED_TRACE(describe(shortcuts));
        std::mt19937 random(21);
        const auto pick = [&](const auto& values) { return values[random() % values.size()]; };
        const auto between = [&](int low, int high) {
            return low + int(random() % unsigned(high - low + 1));
        };
        PlaneAloneComparison pair(shortcuts);
        const auto advance = [&](const std::string& where) {
            pair.both("advance" + where, [](Side& s) {
                s.surface.captureRect(5, 56, 540, 128, *s.buffer);
                s.surface.pasteRect(0, 56, *s.buffer, PasteAction::Replace);
            });
        };
        advance(" first");
        for (int step = 0; step < 3000; ++step) {
            const std::string where = " s" + std::to_string(step);
            const int kind = between(0, 29);
            // Mostly within the band's columns that take writes after an advance, so that the
            // band stays kept for a while; now and then around them, and further off halves.
            const bool around = between(0, 15) == 0;
            const auto column = [&] {
                return around ? float(between(520, 548)) + pick(fractions)
                              : float(between(530, 539)) + pick(nearFractions);
            };
            const auto row = [&] {
                return around ? float(between(48, 136)) + pick(fractions)
                              : float(between(58, 126)) + pick(nearFractions);
            };
            const float x = column();
            // Mostly the same float at both ends; else one that may round to the same column.
            const float x2 = kind % 8 == 0 ? x + pick(nearFractions) : x;
            const float y1 = kind == 1 ? pick(wild) : row();
            const float y2 = kind == 2 ? pick(wild) : row();
            const int colour = pick(std::array<int, 6>{0, 1, 10, 256, 257, -1});
            if (kind == 3 || kind == 4) {
                advance(where);
            } else if (kind == 5) {
                pair.expectSameFrame();
            } else if (kind == 6) {
                pair.expectSameColumns(525, 50, 545, 134);
            } else if (kind >= 8 && kind <= 12) {
                const float otherX = column();
                pair.both("box (" + std::to_string(x) + "," + std::to_string(y1) + ")-(" +
                              std::to_string(otherX) + "," + std::to_string(y2) + ") " +
                              std::to_string(colour) + where,
                          [&](Side& s) { s.surface.fillBox(x, y1, otherX, y2, colour); });
            } else if (kind >= 13 && kind <= 16) {
                // The pen arm's erase and draw, from its pivot or from its tip, off halves and
                // past 16 bits now and then, as the lines held take them.
                const float pivotX = 620 + (around ? pick(fractions) : 0);
                const float tipX = 544 + (around ? pick(nearFractions) : 0);
                const float tipY = kind == 16 && around ? pick(wild) : row();
                const int armColour = kind % 2 == 0 ? 10 : 0;
                pair.both("arm (" + std::to_string(pivotX) + ",92)-(" + std::to_string(tipX) + "," +
                              std::to_string(tipY) + ") " + std::to_string(armColour) + where,
                          [&](Side& s) {
                              if (kind == 15)
                                  s.surface.drawLine(tipX, tipY, pivotX, 92, armColour);
                              else
                                  s.surface.drawLine(pivotX, 92, tipX, tipY, armColour);
                          });
            } else if (kind == 7 && step % 50 == 7) {
                // No band where there is no graphics, and none after the mode comes back.
                pair.both("text mode" + where,
                          [](Side& s) { s.surface.selectMode(textMode80x25); });
                pair.both("column in text" + where,
                          [&](Side& s) { s.surface.drawLine(x, y1, x2, y2, colour); });
                pair.both("box in text" + where,
                          [&](Side& s) { s.surface.fillBox(x, y1, x2, y2, colour); });
                pair.both("chart mode" + where,
                          [](Side& s) { s.surface.selectMode(graphicsMode640x200); });
                advance(where);
            } else {
                pair.both("column (" + std::to_string(x) + "," + std::to_string(y1) + ")-(" +
                              std::to_string(x2) + "," + std::to_string(y2) + ") " +
                              std::to_string(colour) + where,
                          [&](Side& s) { s.surface.drawLine(x, y1, x2, y2, colour); });
            }
            if (testing::Test::HasFatalFailure()) return;
        }
        pair.expectSameFrame();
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

} // namespace
