/*
 * Walks a line's pixels once into one mask pair a row, which masksOf hands out again while the key
 * matches.
 */
#include "common/LineRuns.h"

#include "common/LineWalk.h"

LineRuns::LineRuns() : lines(lineCount) {}

void LineRuns::walk(Line& line, uint32_t key, int firstBit, int major, int minor) {
    line.key = key;
    // Masks are only ORed in below, so an earlier line's must go first.
    for (int row = 0; row <= minor; ++row)
        line.rows[size_t(row)] = {};
    LineWalk walk(major, minor);
    for (int step = 0, row = 0;; ++step) {
        const int bit = firstBit + step;
        const uint64_t mask = uint64_t{1} << (63 - bit % 64);
        RowMasks& masks = line.rows[size_t(row)];
        (bit < 64 ? masks.first : masks.second) |= mask;
        if (step == major) break;
        if (walk.step()) ++row;
    }
}
