#pragma once

#include "display/ChartBand.h"
#include "platform/video/ColumnStore.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <sys/types.h>
#include <vector>

// The roll's pixel rows: the chart band's, top to bottom.
inline constexpr int rollFirstScreenRow = int(band::top);
inline constexpr int rollRows = int(band::bottom) - rollFirstScreenRow + 1;

// One advance's final columns as read from the screen: for each roll row, up to eight columns'
// ink bits, the leftmost in the most significant bit. Ink (attribute 0) is 1, paper 0, as in a
// PBM image.
using RollRowBits = std::array<uint8_t, rollRows>;

// The roll's pixels, appended column by column for a whole run and kept in an unlinked temporary
// file in row-major blocks of 65,536 columns: only the block being filled is in memory, so a run
// of any length keeps the same 600 kB, and an export reads the roll back row by row. The newest
// 64 columns are kept as columns, as the screen gives them, and turned into rows when they fill a
// word or are read. Nothing is
// left on the disk however the run ends. Where the file itself is memory (a web page's), the
// store can keep only the newest blocks, each new one over the oldest.
class RollStore {
public:
    static constexpr uint64_t blockColumns = 65536;
    static constexpr size_t blockRowBytes = blockColumns / 8;
    static constexpr size_t blockBytes = blockRowBytes * rollRows;

    RollStore() = default;
    ~RollStore();
    RollStore(const RollStore&) = delete;
    RollStore& operator=(const RollStore&) = delete;

    // Makes the temporary file in `folder`; false with the reason when it cannot.
    bool open(const std::string& folder, std::string& error);
    // Keeps at most `blocks` whole blocks in the file (0, the default: all of them), besides the
    // one being filled: the oldest columns are then given up for the newest. Before appending.
    void keepNewestBlocks(uint64_t blocks) { keptBlocks = blocks; }
    // Appends `count` (1 to 8) columns. False once the disk has refused a block: the roll then
    // ends with that block, which stays readable, the file gives back what it took of it, and
    // the reason is in failure().
    bool append(const RollRowBits& bits, int count);
    // The same for columns as graphics memory reads them from the band's rows, oldest first
    // (ColumnBits, bit r: the roll's row r, set for paper).
    bool appendColumns(std::span<const ColumnBits> paper);

    uint64_t columns() const { return count; }
    // The oldest column still kept: 0 until the newest blocks are written over the oldest.
    uint64_t firstKept() const;
    // Ink bits of row `row` for `length` columns from `first`, packed as append takes them, the
    // column `first` in the top bit of out[0]. False when the columns are not all kept or the
    // file cannot be read.
    bool readRow(int row, uint64_t first, uint64_t length, uint8_t* out) const;
    const std::string& failure() const { return failed; }

private:
    bool writeBlock();
    // A row's bytes [byte, byte + length) of block `block`, from memory or the file.
    bool readBlockBytes(uint64_t block, int row, size_t byte, size_t length, uint8_t* out) const;

    // One column's ink bits, row r in bit r of low (r < 64) or of high (r >= 64).
    bool appendInk(const ColumnBits& ink);
    // The same once the store is known not to have failed; a word of 64 columns filled goes into
    // the block as rows, and a full block to the file. False when the disk refused it.
    bool keepInk(const ColumnBits& ink);
    // The 64 columns being filled, as columns: appends touch these 1,024 bytes only, and each
    // filled word of columns goes to its place in the block as rows.
    void storeWords() const;
    // Where block `block` lies in the file.
    off_t blockOffset(uint64_t block) const;

    int fd = -1;
    mutable std::vector<uint8_t> block = std::vector<uint8_t>(blockBytes, 0);
    // Their rows r < 64: column p's in bit r of filling[p]. The rows past the 64th packed four
    // columns to a word, as the turn into rows takes them: column p in word p % 16, in its top
    // 16 bits for p < 16 and 16 bits lower for each 16 columns after.
    std::array<uint64_t, 64> filling{};
    std::array<uint64_t, 16> fillingLast{};
    mutable std::vector<uint8_t> scratch;
    uint64_t count = 0;
    uint64_t blocksWritten = 0;
    uint64_t keptBlocks = 0;
    std::string failed;
};
