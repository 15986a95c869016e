/*
 * Tries every block shape in both colour arrangements against a cell's dots and returns the
 * cheapest, where the cost is the area drawn in the wrong colour plus a penalty for each part
 * mostly lost.
 */
#include "host/frontend/BlockShape.h"

#include "host/frontend/BlockSymbols.h"

#include <algorithm>
#include <bit>

namespace {

// A part lost costs more than all a cell's dots drawn wrong.
constexpr double lostPart = 128;

} // namespace

namespace blocks {

TerminalCell bestShape(const DotCoverage& minor, const std::vector<Part>& parts,
                       uint32_t majorColour, uint32_t minorColour) {
    double total = 0;
    for (const double dot : minor)
        total += dot;
    struct Choice {
        // Higher than a real cost, so the first candidate is taken.
        double cost = 1e30;
        TerminalCell cell;
    } best;
    std::vector<double> partOverlaps(parts.size());
    for (const Shape& shape : shapes) {
        double overlap = 0;
        std::fill(partOverlaps.begin(), partOverlaps.end(), 0.0);
        // Each round clears the lowest set bit, visiting only the shape's own dots.
        for (uint64_t dots = shape.dots; dots; dots &= dots - 1) {
            const auto dot = size_t(std::countr_zero(dots));
            overlap += minor[dot];
            for (size_t k = 0; k < parts.size(); ++k)
                partOverlaps[k] += parts[k].coverage[dot];
        }
        const double area = std::popcount(shape.dots);
        // The shape in the minor colour, or in the major one with the minor around it.
        for (const bool inMinor : {true, false}) {
            // The space has no dots, so in the major colour it shows a cell wholly of the minor
            // one.
            const double shownArea = inMinor ? area : 64 - area;
            const double shown = inMinor ? overlap : total - overlap;
            // Minor dots missed plus major dots covered. For a minor left half, the left half
            // block costs 32 + 32 - 64 = 0, a blank cell 32.
            double cost = total + shownArea - 2 * shown;
            for (size_t k = 0; k < parts.size(); ++k) {
                const double inShape = partOverlaps[k], rest = parts[k].area - inShape;
                if ((inMinor == parts[k].minor ? inShape : rest) < parts[k].area / 2)
                    cost += lostPart;
            }
            // On a tie the earlier shape stays.
            if (cost < best.cost)
                best = {cost, inMinor ? TerminalCell{shape.symbol, minorColour, majorColour}
                                      : TerminalCell{shape.symbol, majorColour, minorColour}};
        }
    }
    return best.cell;
}

} // namespace blocks
