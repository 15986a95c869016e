#include "host/roll/RollStore.h"

#include "host/base/Quoting.h"

#include <algorithm>
#include <bit>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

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

// A square of 64 x 64 bits turned about its diagonal: bit 63 - j of word i becomes bit 63 - i of
// word j (the recursive swap of blocks of half the size).
void transpose(std::array<uint64_t, 64>& words) {
    uint64_t mask = 0x00000000FFFFFFFFULL;
    for (unsigned width = 32; width != 0; width >>= 1, mask ^= mask << width)
        for (unsigned k = 0; k < 64; k = ((k | width) + 1) & ~width) {
            const uint64_t swapped = (words[k] ^ (words[k | width] >> width)) & mask;
            words[k] ^= swapped;
            words[k | width] ^= swapped << width;
        }
}

constexpr uint64_t highRows = (uint64_t{1} << (rollRows - 64)) - 1;

} // namespace

bool RollStore::append(const RollRowBits& bits, int columnsToAdd) {
    for (int k = 0; k < columnsToAdd; ++k) {
        ColumnBits ink;
        for (int row = 0; row < rollRows; ++row) {
            const uint64_t bit = (bits[size_t(row)] >> (7 - k)) & 1;
            (row < 64 ? ink.low : ink.high) |= bit << (row % 64);
        }
        if (!appendInk(ink)) return false;
    }
    return true;
}

bool RollStore::appendColumns(std::span<const ColumnBits> paper) {
    for (const ColumnBits& column : paper)
        if (!appendInk({~column.low, ~column.high & highRows})) return false;
    return true;
}

bool RollStore::appendInk(const ColumnBits& ink) {
    if (!failed.empty()) return false;
    filling[size_t(count % 64)] = ink;
    ++count;
    if (count % 64 != 0) return true;
    storeWords();
    return count % blockColumns != 0 || writeBlock();
}

// The word of columns being filled into its place in the block as rows, most significant byte
// first; stored again as it fills, so that a read of the block sees it.
void RollStore::storeWords() const {
    const uint64_t filled = count % 64 == 0 && count > 0 ? 64 : count % 64;
    const size_t word = size_t((count - filled) % blockColumns / 64);
    for (int half = 0; half < 2; ++half) {
        // Column p's rows as the word's bit 63 - p of each row, once turned.
        std::array<uint64_t, 64> rows{};
        for (size_t p = 0; p < filled; ++p)
            rows[p] = half == 0 ? filling[p].low : filling[p].high;
        transpose(rows);
        for (int r = 0; r < (half == 0 ? 64 : rollRows - 64); ++r) {
            // Most significant byte first, whatever the machine's order.
            uint64_t value = rows[size_t(63 - r)];
            if constexpr (std::endian::native == std::endian::little)
                value = __builtin_bswap64(value);
            std::memcpy(block.data() + size_t(half * 64 + r) * blockRowBytes + word * 8, &value,
                        sizeof value);
        }
    }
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
    ++blocksWritten;
    std::fill(block.begin(), block.end(), 0);
    return true;
}

bool RollStore::readBlockBytes(uint64_t blockIndex, int row, size_t byte, size_t length,
                               uint8_t* out) const {
    if (blockIndex == blocksWritten) {
        if (count % 64 != 0) storeWords();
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
