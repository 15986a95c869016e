#include "host/frontend/ThinInk.h"

#include "host/frontend/BlockSymbols.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <optional>
#include <vector>

namespace {

using blocks::dotsPerSide;

// A part of less than half a pixel may go: it is where the cell's edge cuts a pixel.
constexpr double keptArea = 0.5;
// A part of the ink lost costs more than all a cell's dots drawn wrong.
constexpr double inkLoss = 128;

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

// A part of a cell's picture in one of its two colours, of pixels that touch (a side or a
// corner: a sloped line is one part), as its coverage of the cell's dots (0 to 1 a dot).
using DotCoverage = std::array<double, 64>;
struct Part {
    DotCoverage coverage{};
    double area = 0; // in dots
    bool minor = false;
};

// The shape for a cell of `minorColour`, covering `minor` of its dots, on `majorColour`: of those
// that lose the fewest of `parts` (less than half of a part shown in its colour), the one with the
// fewest dots drawn wrong.
TerminalCell chosenShape(const DotCoverage& minor, const std::vector<Part>& parts,
                         uint32_t majorColour, uint32_t minorColour) {
    double total = 0;
    for (const double dot : minor)
        total += dot;
    struct Choice {
        double cost = 1e30;
        TerminalCell cell;
    } best;
    std::vector<double> partOverlaps(parts.size());
    for (const blocks::Shape& shape : blocks::shapes) {
        double overlap = 0;
        std::fill(partOverlaps.begin(), partOverlaps.end(), 0.0);
        for (uint64_t dots = shape.dots; dots; dots &= dots - 1) {
            const auto dot = size_t(std::countr_zero(dots));
            overlap += minor[dot];
            for (size_t k = 0; k < parts.size(); ++k)
                partOverlaps[k] += parts[k].coverage[dot];
        }
        const double area = std::popcount(shape.dots);
        // The shape in the minor colour, or in the major one with the minor around it.
        for (const bool inMinor : {true, false}) {
            const double shownArea = inMinor ? area : 64 - area;
            const double shown = inMinor ? overlap : total - overlap;
            double cost = total + shownArea - 2 * shown;
            for (size_t k = 0; k < parts.size(); ++k) {
                const double inShape = partOverlaps[k], rest = parts[k].area - inShape;
                if ((inMinor == parts[k].minor ? inShape : rest) < parts[k].area / 2)
                    cost += inkLoss;
            }
            if (cost < best.cost)
                best = {cost, inMinor ? TerminalCell{shape.symbol, minorColour, majorColour}
                                      : TerminalCell{shape.symbol, majorColour, minorColour}};
        }
    }
    return best.cell;
}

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
        for (int y = 0; y < height; ++y) {
            const uint8_t* p =
                frame.pixels.data() + (size_t(top + y) * size_t(frame.width) + size_t(left)) * 3;
            for (int x = 0; x < width; ++x, p += 3)
                colours[size_t(y) * size_t(width) + size_t(x)] =
                    uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | p[2];
        }
        // Most cells are of one colour: nothing to weigh.
        uniform = std::all_of(colours.begin(), colours.end(),
                              [&](uint32_t colour) { return colour == colours.front(); });
        if (uniform) return;
        coverWeights(across, firstColumn, left, width, columnWeight);
        coverWeights(down, firstRow, top, height, rowWeight);
    }

    // The cell drawn anew where `shown` loses a part of the ink; nothing where it keeps them all.
    std::optional<TerminalCell> redrawn(const DotSpans& across, const DotSpans& down,
                                        std::optional<uint32_t> ink, const TerminalCell& shown) {
        if (uniform) return std::nullopt;
        tallies.clear();
        for (size_t i = 0; i < colours.size(); ++i) {
            const double weight = pixelWeight(i);
            const auto found = std::find_if(tallies.begin(), tallies.end(),
                                            [&](const Tally& t) { return t.colour == colours[i]; });
            if (found == tallies.end())
                tallies.push_back({colours[i], weight});
            else
                found->weight += weight;
        }
        if (tallies.size() == 1) return std::nullopt;
        std::sort(tallies.begin(), tallies.end(),
                  [](const Tally& a, const Tally& b) { return a.weight > b.weight; });
        const uint32_t major = tallies[0].colour, minor = tallies[1].colour;
        // Every other colour goes with the nearer of the two.
        const auto nearerMinor = [&](uint32_t colour) {
            return colour == minor ||
                   (colour != major && distance(colour, minor) < distance(colour, major));
        };
        isMinor.resize(colours.size());
        for (size_t i = 0; i < colours.size(); ++i)
            isMinor[i] = nearerMinor(colours[i]);
        findParts();
        const double dotArea = across.step * down.step;
        keptParts(dotArea, major, minor, ink);
        if (parts.empty()) return std::nullopt;
        DotCoverage minorCoverage{};
        for (int dotRow = 0; dotRow < dotsPerSide; ++dotRow)
            for (int dotColumn = 0; dotColumn < dotsPerSide; ++dotColumn)
                addDot(across, down, dotRow, dotColumn, dotArea, minorCoverage);
        const uint64_t front = blocks::dotsOf(shown.symbol);
        const bool frontMinor = nearerMinor(shown.foreground);
        const bool backMinor = nearerMinor(shown.background);
        const auto keeps = [&](const Part& part) {
            double inColour = 0;
            for (size_t dot = 0; dot < 64; ++dot)
                if ((front >> dot & 1 ? frontMinor : backMinor) == part.minor)
                    inColour += part.coverage[dot];
            return inColour >= part.area / 2;
        };
        if (std::all_of(parts.begin(), parts.end(), keeps)) return std::nullopt;
        return chosenShape(minorCoverage, parts, major, minor);
    }

private:
    double pixelWeight(size_t i) const {
        return columnWeight[i % size_t(width)] * rowWeight[i / size_t(width)];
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
        labels = 0;
        for (size_t start = 0; start < label.size(); ++start) {
            if (label[start] != SIZE_MAX) continue;
            stack.assign(1, start);
            label[start] = labels;
            while (!stack.empty()) {
                const size_t at = stack.back();
                stack.pop_back();
                const size_t x = at % size_t(width), y = at / size_t(width);
                const auto visit = [&](size_t next) {
                    if (label[next] == SIZE_MAX && isMinor[next] == isMinor[at]) {
                        label[next] = labels;
                        stack.push_back(next);
                    }
                };
                for (size_t dy = y > 0 ? y - 1 : y; dy <= y + 1 && dy < size_t(height); ++dy)
                    for (size_t dx = x > 0 ? x - 1 : x; dx <= x + 1 && dx < size_t(width); ++dx)
                        visit(dy * size_t(width) + dx);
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
        for (size_t i = 0; i < label.size(); ++i) {
            Facts& f = facts[label[i]];
            f.area += pixelWeight(i);
            f.largestPixel = std::max(f.largestPixel, pixelWeight(i));
            f.minor = isMinor[i];
            const size_t x = i % size_t(width), y = i / size_t(width);
            f.atEdge =
                f.atEdge || x == 0 || y == 0 || x + 1 == size_t(width) || y + 1 == size_t(height);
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
    std::vector<double> columnWeight, rowWeight;
    std::vector<Tally> tallies;
    std::vector<uint8_t> isMinor;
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
