// The chart in block symbols, read back from the cells as the dots each shows.
#include "display/ChartBand.h"
#include "host/frontend/BlockSymbols.h"
#include "host/frontend/TerminalPicture.h"
#include "host/frontend/TerminalRules.h"
#include "host/sources/SignalSources.h"
#include "support/LiveRun.h"

#include <algorithm>
#include <array>
#include <gtest/gtest.h>
#include <set>
#include <string>
#include <vector>

namespace {

uint32_t colourAt(const RgbFrame& frame, int x, int y) {
    const uint8_t* p = frame.pixels.data() + (size_t(y) * size_t(frame.width) + size_t(x)) * 3;
    return uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | p[2];
}
void paint(RgbFrame& frame, int x, int y, uint32_t colour) {
    uint8_t* p = frame.pixels.data() + (size_t(y) * size_t(frame.width) + size_t(x)) * 3;
    p[0] = uint8_t(colour >> 16);
    p[1] = uint8_t(colour >> 8);
    p[2] = uint8_t(colour);
}

struct Pixel {
    int x, y;
};
using Feature = std::vector<Pixel>;

// The recorder's screen after a while of a sine, and the same screen with its time marks and
// its arm painted over in the paper's and the housing's colours.
struct ChartFrames {
    RgbFrame marked, plain;
    uint32_t ink = 0, paper = 0;
    std::array<Rgb, 2> palette{};
    std::vector<Feature> ticks;
    Feature arm;

    explicit ChartFrames(uint64_t samples) {
        LiveRun live;
        std::string error;
        auto source = openSignalSource("sine:1,0.9", {}, error);
        live.run(std::nullopt, samples, nullptr, source->input.get());
        live.machine.video.render(marked);
        plain = marked;
        ink = colourAt(marked, int(band::armPivotX), int(band::armPivotY));
        paper = colourAt(marked, int(band::right), int(band::top));
        const uint32_t housing = colourAt(marked, int(band::armPivotX), int(band::top));
        const auto rgb = [](uint32_t c) {
            return Rgb{uint8_t(c >> 16), uint8_t(c >> 8), uint8_t(c)};
        };
        palette = {rgb(ink), rgb(paper)};
        for (const band::MarkRows& rows : band::marks)
            for (int x = 0; x <= int(band::right); ++x) {
                if (colourAt(marked, x, int(rows.top)) != ink) continue;
                if (x == 0 || colourAt(marked, x - 1, int(rows.top)) != ink) ticks.emplace_back();
                for (int y = int(rows.top); y <= int(rows.bottom); ++y) {
                    ticks.back().push_back({x, y});
                    paint(plain, x, y, paper);
                }
            }
        for (int y = int(band::top); y <= int(band::bottom); ++y)
            for (int x = int(band::armTipX); x <= int(band::armPivotX); ++x)
                if (colourAt(marked, x, y) == ink) {
                    arm.push_back({x, y});
                    paint(plain, x, y, housing);
                }
    }
};

int distance(uint32_t a, uint32_t b) {
    int sum = 0;
    for (const int shift : {0, 8, 16}) {
        const int d = int(a >> shift & 0xFF) - int(b >> shift & 0xFF);
        sum += d * d;
    }
    return sum;
}

// How much of `feature`'s pixels the cells show in `ink` (or, where the cells' colours are
// blends, in a colour nearer to it than to `paper`), by cell.
std::vector<double> inkOver(const std::vector<TerminalCell>& cells, const CellArea& area,
                            const RgbFrame& frame, const Feature& feature, uint32_t ink,
                            uint32_t paper) {
    std::vector<double> shown(cells.size(), 0.0);
    const double dotWidth = double(frame.width) / (area.columns * 8);
    const double dotHeight = double(frame.height) / (area.rows * 8);
    for (const Pixel& pixel : feature)
        for (int dotY = int(pixel.y / dotHeight); dotY * dotHeight < pixel.y + 1; ++dotY)
            for (int dotX = int(pixel.x / dotWidth); dotX * dotWidth < pixel.x + 1; ++dotX) {
                const size_t cell = size_t(dotY / 8) * size_t(area.columns) + size_t(dotX / 8);
                if (cell >= cells.size()) continue;
                const bool front =
                    blocks::dotsOf(cells[cell].symbol) >> (dotY % 8 * 8 + dotX % 8) & 1;
                const uint32_t colour = front ? cells[cell].foreground : cells[cell].background;
                if (distance(colour, ink) >= distance(colour, paper)) continue;
                const double w = std::min(pixel.x + 1.0, (dotX + 1) * dotWidth) -
                                 std::max(double(pixel.x), dotX * dotWidth);
                const double h = std::min(pixel.y + 1.0, (dotY + 1) * dotHeight) -
                                 std::max(double(pixel.y), dotY * dotHeight);
                shown[cell] += std::max(w, 0.0) * std::max(h, 0.0);
            }
    return shown;
}

TEST(ThinInk, TimeMarksAndTheArmShowAtEveryTerminalSize) {
    // The paper moves 4 pixels every 5 samples, a mark every 24 pixels: every place of the marks
    // against the cells, and the arm at several slopes.
    for (uint64_t samples = 1537; samples < 1567; samples += 5) {
        const ChartFrames chart(samples);
        ASSERT_GT(chart.ticks.size(), 40u);
        ASSERT_GT(chart.arm.size(), 70u);
        struct Case {
            int columns, rows;
        };
        for (const Case& test : std::vector<Case>{{80, 24}, {100, 30}, {120, 40}, {200, 60}}) {
            const std::string size = std::to_string(test.columns) + "x" +
                                     std::to_string(test.rows) + " after " +
                                     std::to_string(samples) + " samples";
            const CellArea area =
                pictureArea(test.columns, test.rows, 2.0, TerminalGraphics::Symbols);
            std::vector<TerminalCell> marked, plain;
            TerminalPicture picture;
            picture.symbols(chart.marked, area, chart.palette.data(), 2, TerminalColours::Truecolor,
                            marked);
            picture.symbols(chart.plain, area, chart.palette.data(), 2, TerminalColours::Truecolor,
                            plain);
            // The cells where a feature shows: more of its pixels in ink than without it.
            const auto shows = [&](const Feature& feature) {
                const auto with =
                    inkOver(marked, area, chart.marked, feature, chart.ink, chart.paper);
                const auto without =
                    inkOver(plain, area, chart.plain, feature, chart.ink, chart.paper);
                std::set<size_t> showing;
                for (size_t i = 0; i < with.size(); ++i)
                    if (with[i] > without[i] + 0.1) showing.insert(i);
                return showing;
            };
            for (const Feature& tick : chart.ticks)
                EXPECT_FALSE(shows(tick).empty())
                    << size << ": the mark at " << tick.front().x << "," << tick.front().y;
            // The arm shows in every column of cells between the slot's wall and the pivot's ring.
            const double cellWidth = double(chart.marked.width) / area.columns;
            std::set<int> armColumns, armShown;
            for (int column = 0; column < area.columns; ++column)
                if (column * cellWidth > band::armTipX - 1 &&
                    (column + 1) * cellWidth <= band::armPivotX + 1)
                    armColumns.insert(column);
            for (const size_t cell : shows(chart.arm))
                armShown.insert(int(cell % size_t(area.columns)));
            for (const int column : armColumns)
                EXPECT_TRUE(armShown.count(column)) << size << ": the arm in column " << column;
            // Without the arm, those cells are the housing's alone (but for half a pixel of the
            // wall, where the conversion blurs it over the cells' edge).
            const auto armless =
                inkOver(plain, area, chart.plain, chart.arm, chart.ink, chart.paper);
            for (size_t cell = 0; cell < armless.size(); ++cell)
                if (armColumns.count(int(cell % size_t(area.columns)))) {
                    EXPECT_LE(armless[cell], 0.5) << size << ": an arm in cell " << cell;
                }
            // In nothing but the screen's two colours.
            for (const TerminalCell& cell : marked)
                for (const uint32_t colour : {cell.foreground, cell.background})
                    EXPECT_TRUE(colour == chart.ink || colour == chart.paper)
                        << size << std::hex << colour;
        }
    }
}

// A band of the viewer's paper has colours of its own: a line of any of them shows in each
// column (or row) of cells it crosses.
TEST(ThinInk, AOnePixelLineShowsOnPaperWithoutAPalette) {
    struct Case {
        bool across; // a row of pixels, or a column
        int at;      // which
        uint32_t colour;
        int columns, rows;
    };
    const std::vector<Case> cases{
        {true, 13, 0xAA0000, 80, 5},   {true, 16, 0x0000AA, 80, 5},   {true, 21, 0x555555, 107, 6},
        {false, 301, 0xAA0000, 80, 5}, {false, 77, 0x0000AA, 107, 6}, {false, 4, 0x555555, 60, 3},
    };
    for (const Case& test : cases) {
        RgbFrame frame{640, 40, std::vector<uint8_t>(640 * 40 * 3, 0xFF)};
        Feature line;
        for (int i = 0; i < (test.across ? frame.width : frame.height); ++i) {
            const Pixel pixel = test.across ? Pixel{i, test.at} : Pixel{test.at, i};
            paint(frame, pixel.x, pixel.y, test.colour);
            line.push_back(pixel);
        }
        const CellArea area{0, 0, test.columns, test.rows};
        std::vector<TerminalCell> cells;
        TerminalPicture picture;
        picture.symbols(frame, area, nullptr, 0, TerminalColours::Truecolor, cells);
        const auto shown = inkOver(cells, area, frame, line, test.colour, 0xFFFFFF);
        std::set<int> lanes; // the columns of cells a row shows in, or the rows a column does
        for (size_t cell = 0; cell < shown.size(); ++cell)
            if (shown[cell] > 0)
                lanes.insert(
                    int(test.across ? cell % size_t(test.columns) : cell / size_t(test.columns)));
        EXPECT_EQ(lanes.size(), size_t(test.across ? test.columns : test.rows))
            << (test.across ? "row " : "column ") << test.at << " at " << test.columns << "x"
            << test.rows;
    }
}

} // namespace
