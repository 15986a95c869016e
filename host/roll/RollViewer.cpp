/*
 * Turns keystrokes into moves and mark steps, and applies those to a view of the roll. Nothing is
 * remembered between calls: each function takes the view by value and returns the new one. Both
 * moving functions first pass it through followRoll, so that its right end lies within the roll
 * before any unsigned arithmetic, and the mark cursor shifts the view through moveView, which
 * applies the limits.
 */
#include "host/roll/RollViewer.h"

#include <algorithm>

namespace {

constexpr uint8_t scanLeft = 0x4B, scanRight = 0x4D, scanPageUp = 0x49, scanPageDown = 0x51,
                  scanHome = 0x47, scanEnd = 0x4F, scanUp = 0x48, scanDown = 0x50;
constexpr uint8_t escape = 27;

} // namespace

ViewerKey viewerKeyFor(Keystroke key) {
    // The low byte is the character, the high byte the scan code.
    const auto character = uint8_t(key & 0xFF);
    const auto scan = uint8_t(key >> 8);
    if (character == escape) return {true, false, {}};
    if (character == '\t' || character == 'n' || character == 'N') return {false, false, {}, 1};
    if (character == 'p' || character == 'P') return {false, false, {}, -1};
    // Arrow and paging keys come with character 0 or 0xE0. Other characters stop here, since a
    // keypad digit shares its scan code with an arrow.
    if (character != 0 && character != 0xE0) return {};
    using Kind = ViewMove::Kind;
    switch (scan) {
    case scanLeft:
    case scanUp: return {false, true, {Kind::Columns, -int64_t(rollViewSpan / 8)}};
    case scanRight:
    case scanDown: return {false, true, {Kind::Columns, int64_t(rollViewSpan / 8)}};
    case scanPageUp: return {false, true, {Kind::Views, -1}};
    case scanPageDown: return {false, true, {Kind::Views, 1}};
    case scanHome: return {false, true, {Kind::Start, 0}};
    case scanEnd: return {false, true, {Kind::End, 0}};
    default: return {};
    }
}

RollView moveView(RollView view, const ViewMove& move, uint64_t columns, uint64_t span,
                  uint64_t firstKept) {
    view = followRoll(view, columns);
    // The right end of the oldest whole view: 66,784 with a span of 1,248 and columns kept from
    // 65,536. A shorter roll gives its own end, so the view there can only follow.
    const uint64_t earliest = std::min(columns, std::min(firstKept, columns) + span);
    int64_t shift = 0;
    switch (move.kind) {
    case ViewMove::Kind::Start: return {earliest, earliest == columns, view.cursor};
    case ViewMove::Kind::End: return {columns, true, view.cursor};
    case ViewMove::Kind::Columns: shift = move.amount; break;
    case ViewMove::Kind::Views:
        // The clamp keeps the product from overflowing.
        shift = std::clamp<int64_t>(move.amount, -1000, 1000) * int64_t(span);
        break;
    }
    // Each shift is cut to the room left before it is applied, so nothing wraps: from 1,300 with
    // the earliest at 1,248, going back 156 stops at 1,248.
    uint64_t right = std::max(view.right, earliest);
    if (shift < 0)
        right = right - std::min(right - earliest, uint64_t(-shift));
    else
        right = right + std::min(columns - right, uint64_t(shift));
    return {right, right == columns, view.cursor};
}

RollView followRoll(RollView view, uint64_t columns) {
    if (view.following || view.right > columns) return {columns, true, view.cursor};
    return view;
}

RollView moveMarkCursor(RollView view, int step, const std::vector<uint64_t>& markColumns,
                        uint64_t columns, uint64_t span, uint64_t firstKept) {
    view = followRoll(view, columns);
    // The search needs markColumns in ascending order.
    const auto kept = std::lower_bound(markColumns.begin(), markColumns.end(), firstKept);
    if (kept == markColumns.end()) return {view.right, view.following, -1};
    const auto first = int64_t(kept - markColumns.begin());
    const auto last = int64_t(markColumns.size()) - 1;
    const uint64_t left = view.right - std::min(view.right, span);
    int64_t cursor = view.cursor;
    if (cursor < 0 && step > 0)
        cursor =
            std::lower_bound(markColumns.begin(), markColumns.end(), left) - markColumns.begin();
    else if (cursor < 0)
        cursor = std::lower_bound(markColumns.begin(), markColumns.end(), view.right) -
                 markColumns.begin() - 1;
    else
        cursor += step;
    // The searches above can end at -1 or one past the last mark, and a step can leave the list
    // too; all are brought back to a kept mark.
    cursor = std::clamp(cursor, first, last);
    const uint64_t column = markColumns[size_t(cursor)];
    // Aims for the middle of the view: for a mark at 5,000 the right end asked for is 5,624.
    if (column < left || column >= view.right)
        view = moveView(view,
                        {ViewMove::Kind::Columns, int64_t(column + span / 2) - int64_t(view.right)},
                        columns, span, firstKept);
    view.cursor = cursor;
    return view;
}
