#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

// The pixels of wide lines on a 1-bit plane, kept as the masks they set in each of their rows, so
// that a line drawn again is two masked writes a row instead of a walk of every pixel. A line is
// known by where its first pixel falls in its word and by its steps along and across; the pen
// arm, from one pivot to 65 tips, is 33 of them. Lines that reach no further than the word after
// their first one and cross fewer than 64 rows are kept.
class LineRuns {
public:
    static constexpr int maxRows = 64;
    // The first word's mask, then the next word's, of one row.
    using RowMasks = std::array<uint64_t, 2>;

    LineRuns();

    static bool keeps(int firstBit, int major, int minor) {
        return firstBit >= 0 && firstBit < 64 && major >= minor && minor >= 0 &&
               firstBit + major < 128 && minor < maxRows;
    }
    // The masks of rows 0 .. minor of the line that starts at bit `firstBit` of its word and
    // moves `major` pixels right and `minor` rows: the same pixels as the walk of the line.
    const RowMasks* masksOf(int firstBit, int major, int minor);

private:
    struct Line {
        uint32_t key = 0; // 0: none yet
        std::array<RowMasks, maxRows> rows;
    };
    std::vector<Line> lines;
};
