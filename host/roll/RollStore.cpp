#include "host/roll/RollStore.h"

#include "host/base/Quoting.h"

#include <algorithm>
#include <bit>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <type_traits>
#include <unistd.h>

#if defined(__SSE2__)
#include "host/roll/SixteenColumns.h"
#endif

RollStore::~RollStore() {
    if (fd >= 0) ::close(fd);
}

bool RollStore::open(const std::string& folder, std::string& error) {
    std::string name = (folder.empty() ? std::string(".") : folder) + "/.chartrec-roll-XXXXXX";
    fd = ::mkostemp(name.data(), O_CLOEXEC);
    if (fd < 0) {
        error = "cannot keep the roll in " + inQuotes(folder) + ": " + std::strerror(errno);
        return false;
    }
    // Unlinked at once: the file lives as long as the process and never outlasts it.
    ::unlink(name.c_str());
    return true;
}

namespace {

#if !defined(__SSE2__)
// One step of the turns below: within each run of 2 x `width` words, the low `width` bits of the
// first half swapped with the high `width` bits of the second. The width known when compiled, the
// runs are straight loops the compiler unrolls.
template <unsigned width, size_t words>
void swapHalves(std::array<uint64_t, words>& square, uint64_t mask) {
    if constexpr (width >= 2) {
        // Two words at once, as one 128-bit register holds them.
        using Pair = uint64_t __attribute__((vector_size(16)));
        for (unsigned base = 0; base < words; base += 2 * width)
            for (unsigned k = base; k < base + width; k += 2) {
                Pair first, second;
                std::memcpy(&first, &square[k], sizeof first);
                std::memcpy(&second, &square[k + width], sizeof second);
                const Pair swapped = (first ^ (second >> width)) & mask;
                first ^= swapped;
                second ^= swapped << width;
                std::memcpy(&square[k], &first, sizeof first);
                std::memcpy(&square[k + width], &second, sizeof second);
            }
    } else {
        for (unsigned k = 0; k < words; k += 2) {
            const uint64_t swapped = (square[k] ^ (square[k + 1] >> 1)) & mask;
            square[k] ^= swapped;
            square[k + 1] ^= swapped << 1;
        }
    }
}

constexpr uint64_t masks[] = {0x00FF00FF00FF00FFULL, 0x0F0F0F0F0F0F0F0FULL, 0x3333333333333333ULL,
                              0x5555555555555555ULL};

// A square of 64 x 64 bits turned about its diagonal: bit 63 - j of word i becomes bit 63 - i of
// word j (the recursive swap of blocks of half the size).
void transpose(std::array<uint64_t, 64>& words) {
    swapHalves<32>(words, 0x00000000FFFFFFFFULL);
    swapHalves<16>(words, 0x0000FFFF0000FFFFULL);
    swapHalves<8>(words, masks[0]);
    swapHalves<4>(words, masks[1]);
    swapHalves<2>(words, masks[2]);
    swapHalves<1>(words, masks[3]);
}

// The same turn for 64 words of at most 16 bits each, given as the 16 words the first two steps
// leave (words 48 to 63; the others stay 0): word q holds words q, 16 + q, 32 + q and 48 + q, the
// first in the top 16 bits. Word 15 - r then holds bit r of all 64.
void transposeNarrow(std::array<uint64_t, 16>& words) {
    swapHalves<8>(words, masks[0]);
    swapHalves<4>(words, masks[1]);
    swapHalves<2>(words, masks[2]);
    swapHalves<1>(words, masks[3]);
}

constexpr uint64_t highRows = (uint64_t{1} << (rollRows - 64)) - 1;
#endif

} // namespace

bool RollStore::append(const RollRowBits& bits, int columnsToAdd) {
    std::array<ColumnBits, 8> paper{};
    for (int k = 0; k < columnsToAdd; ++k)
        for (int row = 0; row < rollRows; ++row) {
            const uint64_t bit = (~bits[size_t(row)] >> (7 - k)) & 1;
            (row < 64 ? paper[size_t(k)].low : paper[size_t(k)].high) |= bit << (row % 64);
        }
    return appendColumns(std::span<const ColumnBits>(paper).first(size_t(columnsToAdd)));
}

bool RollStore::appendColumns(std::span<const ColumnBits> paper) {
    while (!paper.empty()) {
        const size_t taken = std::min(paper.size(), size_t(maxAdvance));
        if (!appendRead(int(taken), [&](std::span<ColumnBits, maxAdvance> out) {
                std::copy_n(paper.begin(), taken, out.begin());
            }))
            return false;
        paper = paper.subspan(taken);
    }
    return true;
}

bool RollStore::keepFilledWord(size_t over) {
    count -= over;
    storeWords();
    const size_t word = size_t((count - 64) % blockColumns / 64);
    if (word % tileWords == tileWords - 1) flushTile(word + 1 - tileWords, tileWords);
    if (count % blockColumns == 0 && !writeBlock()) return false;
    std::copy_n(filling.begin() + 64, over, filling.begin());
    count += over;
    return true;
}

namespace {

#if !defined(__SSE2__)
// A word of paper columns as the turns into rows take them, the paper made ink: rows[p] holds
// column p's rows 0 to 63; its rows past the 64th are packed four columns to a word, column p
// in word p % 16, in its top 16 bits for p < 16 and 16 bits lower for each 16 columns after.
// The columns from `filled` on have no ink. Fixed counts, so that the loops unroll.
void inkOfColumns(const ColumnBits* paper, size_t filled, std::array<uint64_t, 64>& rows,
                  std::array<uint64_t, 16>& lowestRows) {
    for (size_t p = 0; p < 64; ++p)
        rows[p] = p < filled ? ~paper[p].low : 0;
    for (size_t q = 0; q < 16; ++q) {
        uint64_t packed = 0;
        for (size_t quarter = 0; quarter < 4; ++quarter) {
            const size_t p = 16 * quarter + q;
            const uint64_t ink = p < filled ? ~paper[p].high & highRows : 0;
            packed |= ink << (48 - 16 * quarter);
        }
        lowestRows[q] = packed;
    }
}
#endif

} // namespace

// The word of columns being filled into its place in the tile as rows, most significant byte
// first; stored again as it fills, so that a read of the block sees it.
void RollStore::storeWords() const {
    const uint64_t filled = count % 64 == 0 && count > 0 ? 64 : count % 64;
    const size_t word = size_t((count - filled) % blockColumns / 64);
#if defined(__SSE2__)
    static_assert(std::endian::native == std::endian::little);
    uint8_t* const first = reinterpret_cast<uint8_t*>(&tile[word % tileWords]);
    constexpr size_t rowBytes = tileWords * 8;
#if defined(__x86_64__)
    if (filled == 64 && wideTurn) {
        storeWordAsRowsWide<rollRows, rowBytes>(filling.data(), first);
        return;
    }
#endif
    // Each group's piece of a row is the row's bytes 2 * group and the next, in the order the
    // block keeps them; the filled lanes a constant for a whole word.
    for (size_t group = 0; group < 4; ++group) {
        if (filled == 64)
            storeSixteenAsRows<rollRows, rowBytes>(filling.data() + 16 * group, first + 2 * group,
                                                   std::integral_constant<unsigned, 0xFFFF>{});
        else
            storeSixteenAsRows<rollRows, rowBytes>(
                filling.data() + 16 * group, first + 2 * group,
                filledLanes(size_t(filled) - std::min(size_t(filled), 16 * group)));
    }
#else
    // Column p's ink as the word's bit 63 - p of each row, once turned.
    std::array<uint64_t, 64> rows;
    std::array<uint64_t, 16> lowestRows; // the 9 rows past the 64th
    if (filled == 64)
        inkOfColumns(filling.data(), 64, rows, lowestRows);
    else
        inkOfColumns(filling.data(), size_t(filled), rows, lowestRows);
    transpose(rows);
    transposeNarrow(lowestRows);
    const auto store = [&](int row, uint64_t value) {
        // Most significant byte first, whatever the machine's order.
        if constexpr (std::endian::native == std::endian::little) value = __builtin_bswap64(value);
        std::memcpy(&tile[size_t(row) * tileWords + word % tileWords], &value, sizeof value);
    };
    for (int r = 0; r < 64; ++r)
        store(r, rows[size_t(63 - r)]);
    for (int r = 64; r < rollRows; ++r)
        store(r, lowestRows[size_t(15 - (r - 64))]);
#endif
}

void RollStore::flushTile(size_t firstWord, size_t words) const {
    for (size_t row = 0; row < size_t(rollRows); ++row)
        std::memcpy(block.data() + row * blockRowBytes + firstWord * 8, &tile[row * tileWords],
                    words * 8);
}

// A whole block to the file, its rows one after another.
bool RollStore::writeBlock() {
    size_t done = 0;
    while (done < blockBytes) {
        const ssize_t wrote = ::pwrite(fd, block.data() + done, blockBytes - done,
                                       blockOffset(blocksWritten) + off_t(done));
        if (wrote < 0 && errno == EINTR) continue;
        if (wrote <= 0) {
            failed = std::strerror(wrote < 0 ? errno : ENOSPC);
            // The part of the block that went is given back: on a full disk, room to write the
            // roll out. The block stays in memory, and readable.
            if (keptBlocks == 0) (void)::ftruncate(fd, blockOffset(blocksWritten));
            return false;
        }
        done += size_t(wrote);
    }
    // The block is not cleared: each word of it is stored whole before anything reads it.
    ++blocksWritten;
    return true;
}

bool RollStore::readBlockBytes(uint64_t blockIndex, int row, size_t byte, size_t length,
                               uint8_t* out) const {
    if (blockIndex == blocksWritten) {
        if (count % 64 != 0) storeWords();
        // The tile's words so far, the one being filled too.
        const uint64_t inBlock = count % blockColumns;
        const size_t words = size_t((inBlock % (64 * tileWords) + 63) / 64);
        if (words > 0) flushTile(size_t(inBlock / 64 / tileWords * tileWords), words);
        std::memcpy(out, block.data() + size_t(row) * blockRowBytes + byte, length);
        return true;
    }
    size_t done = 0;
    const off_t at = blockOffset(blockIndex) + off_t(size_t(row) * blockRowBytes + byte);
    while (done < length) {
        const ssize_t got = ::pread(fd, out + done, length - done, at + off_t(done));
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) return false;
        done += size_t(got);
    }
    return true;
}

off_t RollStore::blockOffset(uint64_t blockIndex) const {
    return off_t((keptBlocks > 0 ? blockIndex % keptBlocks : blockIndex) * blockBytes);
}

uint64_t RollStore::firstKept() const {
    if (keptBlocks == 0 || blocksWritten <= keptBlocks) return 0;
    return (blocksWritten - keptBlocks) * blockColumns;
}

bool RollStore::readRow(int row, uint64_t first, uint64_t length, uint8_t* out) const {
    if (length == 0) return true;
    if (row < 0 || row >= rollRows || first > count || length > count - first) return false;
    if (first < firstKept()) return false; // written over by newer paper
    // Blocks end on whole bytes, so a row's bytes across blocks are one string of bits.
    const uint64_t firstByte = first / 8, lastByte = (first + length - 1) / 8;
    scratch.assign(size_t(lastByte - firstByte + 2), 0);
    for (uint64_t byte = firstByte; byte <= lastByte;) {
        const uint64_t blockIndex = byte / blockRowBytes;
        const size_t inBlock = size_t(byte % blockRowBytes);
        const size_t take =
            size_t(std::min<uint64_t>(lastByte + 1 - byte, blockRowBytes - inBlock));
        if (!readBlockBytes(blockIndex, row, inBlock, take, scratch.data() + (byte - firstByte)))
            return false;
        byte += take;
    }
    const int shift = int(first % 8);
    const size_t outBytes = size_t((length + 7) / 8);
    for (size_t k = 0; k < outBytes; ++k)
        out[k] =
            shift == 0 ? scratch[k] : uint8_t(scratch[k] << shift | scratch[k + 1] >> (8 - shift));
    if (length % 8 != 0) out[outBytes - 1] &= uint8_t(0xFF00u >> (length % 8));
    return true;
}
