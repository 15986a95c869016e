#include "host/frontend/ThinInk.h"

#include "host/frontend/BlockShape.h"
#include "host/frontend/BlockSymbols.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <optional>
#include <vector>

namespace {

using blocks::DotCoverage;
using blocks::dotsPerSide;
using blocks::Part;

// A part of less than half a pixel may go: it is where the cell's edge cuts a pixel.
constexpr double keptArea = 0.5;

// The pixels of one line of the frame that each line of dots covers, and how much of each.
struct DotSpans {
    std::vector<int> first;     // a dot line's first pixel
    std::vector<size_t> offset; // where its weights start; one more for the end
    std::vector<double> weight; // the part of each pixel it covers, in pixels
    double step = 1;            // pixels a dot line covers

    DotSpans(int pixels, int dotLines) : step(double(pixels) / dotLines) {
        for (int line = 0; line < dotLines; ++line) {
            const double from = line * step, to = (line + 1) * step;
            const int firstPixel = std::min(int(std::floor(from)), pixels - 1);
            const int end = std::clamp(int(std::ceil(to)), firstPixel + 1, pixels);
            first.push_back(firstPixel);
            offset.push_back(weight.size());
            for (int pixel = firstPixel; pixel < end; ++pixel)
                weight.push_back(
                    std::max(std::min(to, pixel + 1.0) - std::max(from, double(pixel)), 0.0));
        }
        offset.push_back(weight.size());
    }
    int end(int line) const {
        return first[size_t(line)] + int(offset[size_t(line) + 1] - offset[size_t(line)]);
    }
};

struct Tally {
    uint32_t colour;
    double weight;
};

int distance(uint32_t a, uint32_t b) {
    const int r = int(a >> 16 & 0xFF) - int(b >> 16 & 0xFF);
    const int g = int(a >> 8 & 0xFF) - int(b >> 8 & 0xFF);
    const int blue = int(a & 0xFF) - int(b & 0xFF);
    return r * r + g * g + blue * blue;
}

// The parts past these are drawn but not held to.
constexpr size_t mostParts = 8;

// The pixels under one cell: their colours, how much of each the cell covers, and the parts they
// make in the cell's two colours.
class CellPixels {
public:
    void take(const RgbFrame& frame, const DotSpans& across, int firstColumn, const DotSpans& down,
              int firstRow) {
        firstDotColumn = firstColumn;
        firstDotRow = firstRow;
        left = across.first[size_t(firstColumn)];
        top = down.first[size_t(firstRow)];
        width = across.end(firstColumn + dotsPerSide - 1) - left;
        height = down.end(firstRow + dotsPerSide - 1) - top;
        colours.resize(size_t(width) * size_t(height));
        uint32_t* colour = colours.data();
        const uint8_t* firstPixel = frame.pixels.data();
        uniform = true;
        for (int y = 0; y < height; ++y) {
            const uint8_t* p =
                firstPixel + (size_t(top + y) * size_t(frame.width) + size_t(left)) * 3;
            for (int x = 0; x < width; ++x, p += 3, ++colour) {
                *colour = uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | p[2];
                uniform = uniform && *colour == colours[0];
            }
        }
        // Most cells are of one colour: nothing to weigh.
        if (uniform) return;
        coverWeights(across, firstColumn, left, width, columnWeight);
        coverWeights(down, firstRow, top, height, rowWeight);
        weights.resize(colours.size());
        double* weight = weights.data();
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                *weight++ = columnWeight[size_t(x)] * rowWeight[size_t(y)];
    }

    // The cell drawn anew where `shown` loses a part of the ink; nothing where it keeps them all.
    std::optional<TerminalCell> redrawn(const DotSpans& across, const DotSpans& down,
                                        std::optional<uint32_t> ink, const TerminalCell& shown) {
        if (uniform) return std::nullopt;
        tallies.clear();
        const uint32_t* colour = colours.data();
        const double* weight = weights.data();
        for (size_t i = 0, count = colours.size(); i < count; ++i) {
            size_t t = 0;
            while (t < tallies.size() && tallies[t].colour != colour[i])
                ++t;
            if (t == tallies.size())
                tallies.push_back({colour[i], weight[i]});
            else
                tallies[t].weight += weight[i];
        }
        if (tallies.size() == 1) return std::nullopt;
        std::sort(tallies.begin(), tallies.end(),
                  [](const Tally& a, const Tally& b) { return a.weight > b.weight; });
        const uint32_t major = tallies[0].colour, minor = tallies[1].colour;
        // Every other colour goes with the nearer of the two.
        const auto nearerMinor = [&](uint32_t other) {
            return other == minor ||
                   (other != major && distance(other, minor) < distance(other, major));
        };
        isMinor.resize(colours.size());
        uint8_t* minorPixel = isMinor.data();
        for (size_t i = 0, count = colours.size(); i < count; ++i)
            minorPixel[i] = colour[i] == minor || (colour[i] != major && nearerMinor(colour[i]));
        // Where `shown` draws at least all but a quarter pixel of the ink in its colour (at the
        // pixels' middles), it loses no part of it.
        const bool inkMinor = ink ? *ink == minor : true;
        if (ink && *ink != minor && *ink != major) return std::nullopt;
        if (misdrawnInk(across, down, shown, nearerMinor, inkMinor) < keptArea / 2)
            return std::nullopt;
        findParts();
        const double dotArea = across.step * down.step;
        keptParts(dotArea, major, minor, ink);
        if (parts.empty()) return std::nullopt;
        std::vector<double>& partShown = shownAreas;
        partShown.assign(parts.size(), 0.0);
        for (size_t i = 0, count = label.size(); i < count; ++i)
            if (const size_t k = kept[label[i]]; k != SIZE_MAX && shownMinor[i] == minorPixel[i])
                partShown[k] += weight[i];
        bool keepsAll = true;
        for (size_t k = 0; k < parts.size(); ++k)
            keepsAll = keepsAll && partShown[k] >= parts[k].area * dotArea / 2;
        if (keepsAll) return std::nullopt;
        DotCoverage minorCoverage{};
        for (int dotRow = 0; dotRow < dotsPerSide; ++dotRow)
            for (int dotColumn = 0; dotColumn < dotsPerSide; ++dotColumn)
                addDot(across, down, dotRow, dotColumn, dotArea, minorCoverage);
        return blocks::bestShape(minorCoverage, parts, major, minor);
    }

private:
    // Marks which of the two colours `shown` draws at each pixel's middle, and says how much of
    // the ink (the minor colour, or the major) it draws in the other.
    template <typename NearerMinor>
    double misdrawnInk(const DotSpans& across, const DotSpans& down, const TerminalCell& shown,
                       const NearerMinor& nearerMinor, bool inkMinor) {
        const uint64_t front = blocks::dotsOf(shown.symbol);
        const uint8_t frontMinor = nearerMinor(shown.foreground);
        const uint8_t backMinor = nearerMinor(shown.background);
        const double cellLeft = firstDotColumn * across.step, cellTop = firstDotRow * down.step;
        shownMinor.resize(colours.size());
        uint8_t* shownPixel = shownMinor.data();
        const uint8_t* minorPixel = isMinor.data();
        const double* weight = weights.data();
        double misdrawn = 0;
        for (int y = 0; y < height; ++y) {
            const int dotRow = std::clamp(int((top + y + 0.5 - cellTop) / down.step), 0, 7);
            for (int x = 0; x < width; ++x, ++shownPixel, ++minorPixel, ++weight) {
                const int dotColumn = std::min(
                    std::max(int((left + x + 0.5 - cellLeft) / across.step), 0), dotsPerSide - 1);
                const bool inFront = front >> (dotRow * dotsPerSide + dotColumn) & 1;
                *shownPixel = inFront ? frontMinor : backMinor;
                if (bool(*minorPixel) == inkMinor && *shownPixel != *minorPixel)
                    misdrawn += *weight;
            }
        }
        return misdrawn;
    }

    // How much of each pixel the cell's lines of dots cover.
    static void coverWeights(const DotSpans& spans, int firstLine, int firstPixel, int pixels,
                             std::vector<double>& out) {
        out.assign(size_t(pixels), 0.0);
        for (int line = firstLine; line < firstLine + dotsPerSide; ++line) {
            const size_t from = spans.offset[size_t(line)], to = spans.offset[size_t(line) + 1];
            for (size_t i = from; i < to; ++i)
                out[size_t(spans.first[size_t(line)] - firstPixel) + i - from] += spans.weight[i];
        }
    }

    // Numbers the parts of touching pixels of one colour.
    void findParts() {
        label.assign(colours.size(), SIZE_MAX);
        size_t* labelled = label.data();
        const uint8_t* minorPixel = isMinor.data();
        const size_t w = size_t(width), h = size_t(height);
        labels = 0;
        for (size_t start = 0, count = label.size(); start < count; ++start) {
            if (labelled[start] != SIZE_MAX) continue;
            stack.assign(1, start);
            labelled[start] = labels;
            while (!stack.empty()) {
                const size_t at = stack.back();
                stack.pop_back();
                const size_t x = at % w, y = at / w;
                for (size_t dy = y > 0 ? y - 1 : y; dy <= y + 1 && dy < h; ++dy)
                    for (size_t dx = x > 0 ? x - 1 : x; dx <= x + 1 && dx < w; ++dx) {
                        const size_t next = dy * w + dx;
                        if (labelled[next] == SIZE_MAX && minorPixel[next] == minorPixel[at]) {
                            labelled[next] = labels;
                            stack.push_back(next);
                        }
                    }
            }
            ++labels;
        }
    }

    // The parts that are not to be lost, of those that hold half a pixel or more and a pixel at
    // least half in the cell (not only where the cell's edge cuts pixels): every part of the ink;
    // where no ink is named, every part of the minor colour and those of the major one that the
    // cell holds whole (not the paper's field a line parts).
    void keptParts(double dotArea, uint32_t major, uint32_t minor, std::optional<uint32_t> ink) {
        facts.assign(labels, {});
        const size_t* labelled = label.data();
        const double* weight = weights.data();
        for (size_t y = 0, i = 0; y < size_t(height); ++y)
            for (size_t x = 0; x < size_t(width); ++x, ++i) {
                Facts& f = facts[labelled[i]];
                f.area += weight[i];
                f.largestPixel = std::max(f.largestPixel, weight[i]);
                f.minor = isMinor[i];
                f.atEdge = f.atEdge || x == 0 || y == 0 || x + 1 == size_t(width) ||
                           y + 1 == size_t(height);
            }
        parts.clear();
        kept.assign(labels, SIZE_MAX);
        for (size_t k = 0; k < labels && parts.size() < mostParts; ++k) {
            const Facts& f = facts[k];
            if (f.area < keptArea || f.largestPixel < 0.5) continue;
            if (ink ? *ink != (f.minor ? minor : major) : !f.minor && f.atEdge) continue;
            kept[k] = parts.size();
            parts.push_back({{}, f.area / dotArea, f.minor});
        }
    }

    void addDot(const DotSpans& across, const DotSpans& down, int dotRow, int dotColumn,
                double dotArea, DotCoverage& minorCoverage) {
        const auto dot = size_t(dotRow * dotsPerSide + dotColumn);
        const auto rowLine = size_t(firstDotRow + dotRow);
        const auto columnLine = size_t(firstDotColumn + dotColumn);
        for (size_t i = down.offset[rowLine]; i < down.offset[rowLine + 1]; ++i) {
            const size_t y = size_t(down.first[rowLine] - top) + i - down.offset[rowLine];
            for (size_t j = across.offset[columnLine]; j < across.offset[columnLine + 1]; ++j) {
                const size_t x =
                    size_t(across.first[columnLine] - left) + j - across.offset[columnLine];
                const size_t at = y * size_t(width) + x;
                const double covered = down.weight[i] * across.weight[j] / dotArea;
                if (isMinor[at]) minorCoverage[dot] += covered;
                if (const size_t k = kept[label[at]]; k != SIZE_MAX)
                    parts[k].coverage[dot] += covered;
            }
        }
    }

    int firstDotColumn = 0, firstDotRow = 0, left = 0, top = 0, width = 0, height = 0;
    bool uniform = true;
    std::vector<uint32_t> colours;
    std::vector<double> columnWeight, rowWeight, weights;
    std::vector<Tally> tallies;
    std::vector<uint8_t> isMinor, shownMinor;
    std::vector<double> shownAreas;
    std::vector<size_t> label, stack, kept;
    size_t labels = 0;
    std::vector<Part> parts;
    struct Facts {
        double area = 0, largestPixel = 0;
        bool minor = false, atEdge = false;
    };
    std::vector<Facts> facts;
};

} // namespace

void keepThinInk(const RgbFrame& frame, const CellArea& area, std::optional<uint32_t> ink,
                 std::vector<TerminalCell>& cells) {
    const int columns = std::max(area.columns, 1), rows = std::max(area.rows, 1);
    if (frame.width <= 0 || frame.height <= 0 || cells.size() < size_t(columns) * size_t(rows))
        return;
    const DotSpans across(frame.width, columns * dotsPerSide);
    const DotSpans down(frame.height, rows * dotsPerSide);
    CellPixels pixels;
    for (int row = 0; row < rows; ++row)
        for (int column = 0; column < columns; ++column) {
            TerminalCell& cell = cells[size_t(row) * size_t(columns) + size_t(column)];
            pixels.take(frame, across, column * dotsPerSide, down, row * dotsPerSide);
            if (const auto better = pixels.redrawn(across, down, ink, cell)) cell = *better;
        }
}
