#include "host/roll/RollStore.h"

#include "support/Programs.h"

#include <gtest/gtest.h>
#include <vector>

namespace {

// The ink of a column's row in a made-up roll: varied enough that any misplaced bit shows.
int inkAt(uint64_t column, int row) {
    return int(((column * 0x9E3779B97F4A7C15ull) ^ (uint64_t(row) * 0xBF58476D1CE4E5B9ull)) >> 61) &
           1;
}

// Columns in advances of 2 and 4, across three block boundaries, read back from any column for
// any length: the blocks on the disk and the one in memory read as one roll.
TEST(RollStore, ReadsBackWhatWasAppendedAcrossBlocks) {
    ScratchFolder scratch;
    RollStore store;
    std::string error;
    ASSERT_TRUE(store.open(scratch.path.string(), error)) << error;
    const uint64_t total = 3 * RollStore::blockColumns + 1234;
    uint64_t column = 0;
    for (int advance = 0; column < total; ++advance) {
        const int step = advance % 7 < 4 ? 2 : 4;
        RollRowBits bits{};
        for (int row = 0; row < rollRows; ++row)
            for (int k = 0; k < step; ++k)
                bits[size_t(row)] |= uint8_t(inkAt(column + uint64_t(k), row) << (7 - k));
        ASSERT_TRUE(store.append(bits, step));
        column += uint64_t(step);
    }
    ASSERT_EQ(store.columns(), column);
    // Nothing is left in the folder: the file is unlinked from the start.
    EXPECT_TRUE(std::filesystem::is_empty(scratch.path));
    const std::vector<std::pair<uint64_t, uint64_t>> reads{
        {0, 1},          {0, column}, {5, 13},
        {65530, 12},     {65536, 8},  {131069, 9000},
        {column - 3, 3}, {1, 65535},  {196600, column - 196600},
    };
    std::vector<uint8_t> out;
    for (const auto& [first, length] : reads) {
        for (int row : {0, 1, 36, 72}) {
            out.assign(size_t((length + 7) / 8), 0xAA);
            ASSERT_TRUE(store.readRow(row, first, length, out.data()));
            for (uint64_t k = 0; k < length; ++k)
                ASSERT_EQ((out[size_t(k / 8)] >> (7 - k % 8)) & 1, inkAt(first + k, row))
                    << first << "+" << k << " row " << row;
            if (length % 8 != 0) {
                EXPECT_EQ(out.back() & (0xFF >> (length % 8)), 0);
            }
        }
    }
    // Beyond the roll is not a read.
    EXPECT_FALSE(store.readRow(0, column - 1, 2, out.data()));
    EXPECT_FALSE(store.readRow(rollRows, 0, 1, out.data()));
}

TEST(RollStore, AFolderThatCannotBeWrittenIsAnError) {
    RollStore store;
    std::string error;
    EXPECT_FALSE(store.open("/nonexistent/folder", error));
    EXPECT_NE(error.find("cannot keep the roll"), std::string::npos) << error;
}

} // namespace
