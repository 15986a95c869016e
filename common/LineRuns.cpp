#include "common/LineRuns.h"

namespace {

constexpr size_t lineCount = 64;

} // namespace

LineRuns::LineRuns() : lines(lineCount) {}

const LineRuns::RowMasks* LineRuns::masksOf(int firstBit, int major, int minor) {
    const auto key = uint32_t(1 + firstBit + 64 * major + 64 * 128 * minor);
    // Lines of one pivot and one length differ in minor alone: each has a place of its own.
    Line& line = lines[size_t(minor + 7 * major + 13 * firstBit) % lineCount];
    if (line.key == key) return line.rows.data();
    line.key = key;
    for (int row = 0; row <= minor; ++row)
        line.rows[size_t(row)] = {0, 0};
    // The decision rule of the line walk: the minor axis moves when e >= 0.
    int e = 4 * minor - major, row = 0;
    for (int step = 0;; ++step) {
        const int bit = firstBit + step;
        line.rows[size_t(row)][size_t(bit / 64)] |= uint64_t{1} << (63 - bit % 64);
        if (step == major) break;
        if (e >= 0) {
            ++row;
            e += 4 * (minor - major);
        } else {
            e += 4 * minor;
        }
    }
    return line.rows.data();
}
