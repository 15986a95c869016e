// The kept band's columns as graphics memory keeps them, for the roll's copy at every advance.
#include "platform/video/GraphicsMemory.h"
#include "support/KeptBand.h"

#include <gtest/gtest.h>
#include <utility>

namespace {

// The chart screen with its band kept column by column, as after a paper advance, a few of its
// newest columns drawn.
struct ChartWithKeptBand : KeptBand {
    ChartWithKeptBand() {
        memory.fillColumn(533, 56, 90, 1);
        memory.fillColumn(534, 100, 128, 1);
    }
};

// Each column from the area's left to the band's right edge reads as the band shows it.
TEST(KeptColumns, AreTheBandsColumnsAsItShowsThem) {
    ChartWithKeptBand chart;
    ASSERT_EQ(chart.memory.keptBand(), (PixelArea{0, 56, 540, 128}));
    const std::span<const ColumnBits> columns = chart.memory.keptColumnsFrom({531, 56, 534, 128});
    ASSERT_EQ(columns.size(), 10u);
    for (int x = 531; x <= 540; ++x)
        for (int row = 0; row <= 128 - 56; ++row) {
            const ColumnBits& column = columns[size_t(x - 531)];
            const uint64_t bit = row < 64 ? column.low >> row : column.high >> (row - 64);
            ASSERT_EQ(int(bit & 1), int(chart.memory.pixel(x, 56 + row))) << x << ", " << row;
        }
}

// An area the band does not hold from its top row gives none, nor does a band let go.
TEST(KeptColumns, AreNoneOutsideTheBand) {
    ChartWithKeptBand chart;
    for (const PixelArea& area : {PixelArea{531, 57, 534, 128},  // not from the band's top
                                  PixelArea{538, 56, 541, 128},  // past its right edge
                                  PixelArea{534, 56, 531, 128},  // no columns
                                  PixelArea{531, 56, 534, 129}}) // past its bottom
        EXPECT_TRUE(chart.memory.keptColumnsFrom(area).empty()) << area.left << ", " << area.top;
    (void)chart.memory.write({0, 56, 639, 199});
    EXPECT_TRUE(chart.memory.keptColumnsFrom({531, 56, 534, 128}).empty());
}

// A view finds the columns where the band keeps them as it moves, and none once the band is let
// go, even when a band is kept there again: its slots and rows may lie elsewhere then.
TEST(KeptColumns, AViewFindsThemWhileTheBandIsKeptAsItWas) {
    ChartWithKeptBand chart;
    constexpr PixelArea area{531, 56, 534, 128};
    const KeptColumnsView view = chart.memory.keptColumnsView(area, 4);
    EXPECT_EQ(chart.memory.keptColumns(view), chart.memory.keptColumnsFrom(area).data());
    chart.surface.captureRect(2, 56, 540, 128, chart.buffer);
    chart.surface.pasteRect(0, 56, chart.buffer, PasteAction::Replace);
    ASSERT_EQ(chart.memory.keptBand(), KeptBand::band);
    EXPECT_EQ(chart.memory.keptColumns(view), chart.memory.keptColumnsFrom(area).data());
    (void)chart.memory.write({0, 56, 639, 199});
    EXPECT_EQ(chart.memory.keptColumns(view), nullptr);
    chart.surface.captureRect(2, 56, 540, 128, chart.buffer);
    chart.surface.pasteRect(0, 56, chart.buffer, PasteAction::Replace);
    ASSERT_EQ(chart.memory.keptBand(), KeptBand::band);
    EXPECT_EQ(chart.memory.keptColumns(view), nullptr);
    EXPECT_EQ(chart.memory.keptColumns(chart.memory.keptColumnsView(area, 4)),
              chart.memory.keptColumnsFrom(area).data());
}

// A view of columns the band does not keep, or of fewer than asked for, or another memory's,
// finds none.
TEST(KeptColumns, AViewFindsNoneWhereTheBandKeepsTooFew) {
    ChartWithKeptBand chart, other;
    for (const auto& [area, count] : {std::pair{PixelArea{531, 57, 534, 128}, size_t{4}},
                                      std::pair{PixelArea{538, 56, 539, 128}, size_t{4}},
                                      std::pair{PixelArea{531, 56, 534, 129}, size_t{1}}})
        EXPECT_EQ(chart.memory.keptColumns(chart.memory.keptColumnsView(area, count)), nullptr)
            << area.left << ", " << area.top << ", " << count;
    EXPECT_NE(chart.memory.keptColumns(chart.memory.keptColumnsView({538, 56, 539, 128}, 3)),
              nullptr);
    const KeptColumnsView view = other.memory.keptColumnsView({531, 56, 534, 128}, 4);
    EXPECT_EQ(chart.memory.keptColumns(view), nullptr);
    EXPECT_NE(other.memory.keptColumns(view), nullptr);
}

} // namespace
