#include "host/roll/RollStore.h"

#include "support/Programs.h"

#include <array>
#include <gtest/gtest.h>
#include <span>
#include <vector>

namespace {

// The ink of a column's row in a made-up roll: varied enough that any misplaced bit shows.
int inkAt(uint64_t column, int row) {
    return int(((column * 0x9E3779B97F4A7C15ull) ^ (uint64_t(row) * 0xBF58476D1CE4E5B9ull)) >> 61) &
           1;
}

// Appends the made-up roll in advances of 2 and 4 until it holds at least `total` columns.
void appendMadeUpRoll(RollStore& store, uint64_t total) {
    uint64_t column = store.columns();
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
}

// Whether `length` columns of row `row` from `first` read back as they were appended.
::testing::AssertionResult readsBack(const RollStore& store, int row, uint64_t first,
                                     uint64_t length) {
    std::vector<uint8_t> out(size_t((length + 7) / 8), 0xAA);
    if (!store.readRow(row, first, length, out.data()))
        return ::testing::AssertionFailure() << "no read of " << first << "+" << length;
    for (uint64_t k = 0; k < length; ++k)
        if (((out[size_t(k / 8)] >> (7 - k % 8)) & 1) != inkAt(first + k, row))
            return ::testing::AssertionFailure() << first << "+" << k << " row " << row;
    return ::testing::AssertionSuccess();
}

// Columns in advances of 2 and 4, across three block boundaries, read back from any column for
// any length: the blocks on the disk and the one in memory read as one roll.
TEST(RollStore, ReadsBackWhatWasAppendedAcrossBlocks) {
    ScratchFolder scratch;
    RollStore store;
    std::string error;
    ASSERT_TRUE(store.open(scratch.path.string(), error)) << error;
    ASSERT_NO_FATAL_FAILURE(appendMadeUpRoll(store, 3 * RollStore::blockColumns + 1234));
    const uint64_t column = store.columns();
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
    EXPECT_EQ(store.firstKept(), 0u);
}

// Columns as the screen gives them (paper set, rows past the roll's last any way), in advances
// of 2 to 4, read back at every moment: the newest are kept as columns and turned into rows for
// a read before their word is full, and when it fills.
TEST(RollStore, ColumnsFromTheScreenReadBackAsRowsAtAnyMoment) {
    ScratchFolder scratch;
    RollStore store;
    std::string error;
    ASSERT_TRUE(store.open(scratch.path.string(), error)) << error;
    uint64_t column = 0;
    for (int advance = 0; column < RollStore::blockColumns + 300; ++advance) {
        const int step = 2 + advance % 3;
        std::array<ColumnBits, 4> paper{};
        for (int k = 0; k < step; ++k) {
            // Rows past the roll's last are set: the store must not take them for ink.
            paper[size_t(k)].high = ~uint64_t{0} << (rollRows - 64);
            for (int row = 0; row < rollRows; ++row)
                if (inkAt(column + uint64_t(k), row) == 0)
                    (row < 64 ? paper[size_t(k)].low : paper[size_t(k)].high) |= uint64_t{1}
                                                                                 << (row % 64);
        }
        ASSERT_TRUE(store.appendColumns(std::span<const ColumnBits>(paper).first(size_t(step))));
        column += uint64_t(step);
        ASSERT_EQ(store.columns(), column);
        // The newest columns, across the word and block being filled, now and then everything.
        const uint64_t first = column > 70 ? column - 70 : 0;
        for (int row : {0, 35, 63, 64, 72})
            ASSERT_TRUE(readsBack(store, row, first, column - first));
    }
    for (int row = 0; row < rollRows; ++row)
        ASSERT_TRUE(readsBack(store, row, 0, column));
}

// An advance read straight into the store takes the count it is told, 1 to 4, whatever else the
// read writes beside them; another count is refused and nothing is read.
TEST(RollStore, AnAdvanceReadInTakesOneToFourColumns) {
    ScratchFolder scratch;
    RollStore store;
    std::string error;
    ASSERT_TRUE(store.open(scratch.path.string(), error)) << error;
    for (const int count : {0, -1, 5}) {
        bool read = false;
        EXPECT_FALSE(store.appendRead(count, [&](std::span<ColumnBits, 4>) { read = true; }));
        EXPECT_FALSE(read) << count;
    }
    EXPECT_EQ(store.columns(), 0u);
    // Paper all along but for the columns past the three taken, which are ink.
    const ColumnBits paper{~uint64_t{0}, ~uint64_t{0}};
    for (int advance = 0; advance < 30; ++advance)
        ASSERT_TRUE(store.appendRead(3, [&](std::span<ColumnBits, 4> out) {
            out[0] = out[1] = out[2] = paper;
            out[3] = ColumnBits{};
        }));
    ASSERT_EQ(store.columns(), 90u);
    std::vector<uint8_t> row(12, 0xAA);
    for (int r : {0, 63, 64, 72}) {
        ASSERT_TRUE(store.readRow(r, 0, 90, row.data()));
        for (uint64_t k = 0; k < 90; ++k)
            ASSERT_EQ((row[size_t(k / 8)] >> (7 - k % 8)) & 1, 0) << r << " " << k;
    }
}

// A store that keeps only its newest blocks gives up the oldest paper a block at a time, and
// reads the rest back as it was, wherever the newest blocks lie in the file.
TEST(RollStore, KeepingTheNewestBlocksGivesUpTheOldest) {
    constexpr uint64_t block = RollStore::blockColumns;
    struct Case {
        uint64_t kept;      // blocks kept in the file
        uint64_t total;     // columns appended, at least
        uint64_t firstKept; // the oldest column still there
    };
    const std::vector<Case> cases{
        {2, block - 10, 0},               // nothing written yet
        {2, 2 * block + 100, 0},          // the file full, nothing given up
        {2, 3 * block + 100, block},      // the first block written over
        {2, 5 * block + 5000, 3 * block}, // round the file twice
        {1, 4 * block + 3, 3 * block},    // one block in the file, one in memory
    };
    for (const Case& c : cases) {
        ScratchFolder scratch;
        RollStore store;
        std::string error;
        ASSERT_TRUE(store.open(scratch.path.string(), error)) << error;
        store.keepNewestBlocks(c.kept);
        ASSERT_NO_FATAL_FAILURE(appendMadeUpRoll(store, c.total));
        const uint64_t end = store.columns();
        SCOPED_TRACE(c.total);
        EXPECT_EQ(store.firstKept(), c.firstKept);
        std::vector<uint8_t> out(size_t(end / 8 + 1));
        for (int row : {0, 36, 72}) {
            // All that is kept, across the blocks in the file and into the one in memory.
            EXPECT_TRUE(readsBack(store, row, c.firstKept, end - c.firstKept));
            EXPECT_TRUE(readsBack(store, row, end - 3, 3));
            if (c.firstKept > 0) {
                EXPECT_FALSE(store.readRow(row, c.firstKept - 1, 2, out.data()));
                EXPECT_FALSE(store.readRow(row, 0, 8, out.data()));
            }
        }
    }
}

TEST(RollStore, AFolderThatCannotBeWrittenIsAnError) {
    RollStore store;
    std::string error;
    EXPECT_FALSE(store.open("/nonexistent/folder", error));
    EXPECT_NE(error.find("cannot keep the roll"), std::string::npos) << error;
}

} // namespace
