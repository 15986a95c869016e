#include "common/LineRuns.h"

LineRuns::LineRuns() : lines(lineCount) {}

void LineRuns::walk(Line& line, uint32_t key, int firstBit, int major, int minor) {
    line.key = key;
    for (int row = 0; row <= minor; ++row)
        line.rows[size_t(row)] = {};
    // The decision rule of the line walk: the minor axis moves when e >= 0.
    int e = 4 * minor - major, row = 0;
    for (int step = 0;; ++step) {
        const int bit = firstBit + step;
        const uint64_t mask = uint64_t{1} << (63 - bit % 64);
        RowMasks& masks = line.rows[size_t(row)];
        (bit < 64 ? masks.first : masks.second) |= mask;
        if (step == major) break;
        if (e >= 0) {
            ++row;
            e += 4 * (minor - major);
        } else {
            e += 4 * minor;
        }
    }
}
