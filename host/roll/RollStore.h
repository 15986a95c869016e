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
// word or are read. Nothing is left on the disk however the run ends. Where the file itself is
// memory (a web page's), the store can keep only the newest blocks, each new one over the oldest.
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
    // (ColumnBits, bit r: the roll's row r, set for paper; the bits past the roll's rows are not
    // looked at).
    bool appendColumns(std::span<const ColumnBits> paper);
    // Appends the `count` (1 to maxAdvance) columns that `read` writes into the first `count` of
    // the maxAdvance it is given (the others it may write as it likes), as appendColumns takes
    // them: copied where the newest are kept, with nothing done to them until their word fills.
    // False, reading nothing, for another count.
    static constexpr int maxAdvance = 4;
    template <typename Read> bool appendRead(int count, Read&& read) {
        if (!failed.empty() || unsigned(count - 1) >= unsigned(maxAdvance)) return false;
        const size_t at = size_t(this->count % 64);
        read(std::span<ColumnBits, maxAdvance>(filling.data() + at, maxAdvance));
        this->count += uint64_t(count);
        return at + size_t(count) < 64 || keepFilledWord(at + size_t(count) - 64);
    }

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

    // The word of 64 columns just filled into the block as rows, and a full block to the file;
    // the `over` columns appended past it begin the next word. False when the disk refused the
    // block: the columns past it are not kept.
    bool keepFilledWord(size_t over);
    // The columns being filled, turned into ink and rows, to their word's place in the tile.
    void storeWords() const;
    // The tile's first `words` words of each row to their place in the block, from word
    // `firstWord` of its rows.
    void flushTile(size_t firstWord, size_t words) const;
    // Where block `block` lies in the file.
    off_t blockOffset(uint64_t block) const;

    int fd = -1;
    mutable std::vector<uint8_t> block = std::vector<uint8_t>(blockBytes, 0);
    // The 64 columns being filled, column p of the word in filling[p], as appendColumns takes
    // them, and room for an advance's past the word: appends touch these bytes only.
    std::array<ColumnBits, 64 + maxAdvance> filling{};
    // The newest words of rows, tileWords of each row side by side (each as the block keeps
    // it), on their way to the block: the block's rows lie 8 kB apart, so that a word stored
    // there touches a page for each row, and a tile touches them once for all its words.
    static constexpr size_t tileWords = 16;
    mutable std::array<uint64_t, size_t(rollRows) * tileWords> tile{};
    mutable std::vector<uint8_t> scratch;
#if defined(__SSE2__) && defined(__x86_64__)
    // Whether a whole word is turned 32 columns at a time (the processor has AVX2).
    bool wideTurn = __builtin_cpu_supports("avx2");
#endif
    uint64_t count = 0;
    uint64_t blocksWritten = 0;
    uint64_t keptBlocks = 0;
    std::string failed;
};
