#include "common/HeldLines.h"

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdlib>

bool HeldLines::add(int left, int leftY, int right, int rightY, bool set) {
    const Fan line{left, right, rightY};
    const int tip = leftY - rightY + tipOffset;
    const PixelArea box{left, std::min(leftY, rightY), right, std::max(leftY, rightY)};
    // What is held is kept in order as erased lines, which may come in any order, before one
    // drawn the other way: a line of another fan, or one that would come before what is held,
    // has what is held drawn first.
    const bool inOrder = drawn == noTip || drawn == tip;
    if (holding() && (line != fan || !inOrder)) memory.drawIfHeld(*this);
    const PixelArea covered =
        holding() ? PixelArea{std::min(area.left, box.left), std::min(area.top, box.top),
                              std::max(area.right, box.right), std::max(area.bottom, box.bottom)}
                  : box;
    if (!memory.hold(*this, covered)) return false;
    fan = line;
    area = covered;
    if (!holding()) drawnSets = set;
    keep(tip, set);
    return true;
}

void HeldLines::drawHeld(const PlaneWriter& plane) {
    for (size_t half = 0; half < erased.size(); ++half)
        for (uint64_t tips = erased[half]; tips != 0; tips &= tips - 1)
            drawLine(plane, int(half) * 64 + std::countr_zero(tips), !drawnSets);
    if (drawn != noTip) drawLine(plane, drawn, drawnSets);
    drawn = noTip;
    erased = {};
}

void HeldLines::drawLine(const PlaneWriter& plane, int tip, bool set) {
    const int leftY = fan.rightY + tip - tipOffset;
    const int dx = fan.right - fan.left, dy = std::abs(fan.rightY - leftY);
    const ptrdiff_t rowStep = ptrdiff_t(plane.rowWords()) * (fan.rightY > leftY ? 1 : -1);
    const LineRuns::RowMasks* masks = runs.masksOf(fan.left & 63, dx, dy);
    if (set)
        replayLine<true>(plane.at(fan.left, leftY), rowStep, masks, dy);
    else
        replayLine<false>(plane.at(fan.left, leftY), rowStep, masks, dy);
}
