#pragma once

#include <array>

// Where the paper runs and the pen writes, in screen pixels of the chart mode (all inclusive).
namespace band {

// The band that moves at each advance: captured from x = scrollStep and pasted at x = 0.
inline constexpr float right = 540, top = 56, bottom = 128;

// The pen's columns; the first is also where the writing strip, repainted as fresh paper at each
// advance, begins. The panel puts the pen there.
inline constexpr float penHome = 535, lastPenColumn = 539;

// The rows of a column that are cleared before its bar: the band's rows but its edges.
inline constexpr float columnTop = 60, columnBottom = 124;
// Every bar starts on the centre line, this far below the trace's top (bandTop).
inline constexpr float centreLine = 32;

// The time marks on both paper edges, from this column to the band's right edge.
struct MarkRows {
    float top, bottom;
};
inline constexpr float markLeft = 534;
inline constexpr std::array<MarkRows, 2> marks{{{57, 58}, {126, 127}}};

// The pen arm, from its pivot on the housing to its tip at the slot's right edge.
inline constexpr float armPivotX = 620, armPivotY = 92, armTipX = 544;

} // namespace band
