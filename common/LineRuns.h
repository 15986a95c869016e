#pragma once

#include "platform/video/PlaneView.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

// The pixels of wide lines on a 1-bit plane, kept as the masks they set in each of their rows, so
// that a line drawn again is one masked write a row instead of a walk of every pixel. A line is
// known by where its first pixel falls in its word and by its steps along and across; the pen
// arm, from one pivot to 65 tips, is 33 of them. Lines that reach no further than the word after
// their first one and cross fewer than 64 rows are kept.
class LineRuns {
public:
    static constexpr int maxRows = 64;
    static constexpr size_t lineCount = 64; // a power of two: the place is a mask, not a division
    // A row's masks for the line's first word and the word after, side by side as in the plane.
    using RowMasks = WordPair;

    LineRuns();

    static bool keeps(int firstBit, int major, int minor) {
        return firstBit + major < 128 && minor < maxRows;
    }
    // The masks of rows 0 .. minor of the line that starts at bit `firstBit` (0 to 63) of its word
    // and moves `major` pixels right and `minor` (0 to major) rows: the pixels of the line walk.
    const RowMasks* masksOf(int firstBit, int major, int minor) {
        const auto key = uint32_t(1 + firstBit + 64 * major + 64 * 128 * minor);
        // Lines of one pivot and one length differ in minor alone: each has a place of its own.
        Line& line = lines[size_t(minor + 7 * major + 13 * firstBit) % lineCount];
        if (line.key != key) walk(line, key, firstBit, major, minor);
        return line.rows.data();
    }

private:
    struct Line {
        uint32_t key = 0; // 0: none yet
        std::array<RowMasks, maxRows> rows;
    };
    static void walk(Line& line, uint32_t key, int firstBit, int major, int minor);

    std::vector<Line> lines;
};

// A kept line's rows 0 .. lastRow, from its first pixel's word on, `rowStep` words a row: both
// of a row's words in one store (the second is the next row's first, or a guard word, when the
// line stays in one word; its mask is 0 then).
template <bool set>
void replayLine(PlaneWords word, ptrdiff_t rowStep, const LineRuns::RowMasks* masks, int lastRow) {
    int row = 0;
    for (; row < lastRow; row += 2, word += 2 * rowStep) {
        word.applyPair<set>(masks[row]);
        (word + rowStep).applyPair<set>(masks[row + 1]);
    }
    if (row == lastRow) word.applyPair<set>(masks[row]);
}
