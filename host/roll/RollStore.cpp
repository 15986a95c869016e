#include "host/roll/RollStore.h"

#include "host/base/Quoting.h"

#include <algorithm>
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

bool RollStore::append(const RollRowBits& bits, int columnsToAdd) {
    if (!failed.empty()) return false;
    const auto n = unsigned(columnsToAdd);
    const auto position = unsigned(count % 64);
    // The part that fits this word, then, past its end, the rest in a new word.
    const unsigned first = std::min(n, 64 - position);
    for (int row = 0; row < rollRows; ++row) {
        const uint64_t value = bits[size_t(row)] >> (8 - n);
        filling[size_t(row)] |= (value >> (n - first)) << (64 - position - first);
    }
    count += first;
    if (count % 64 == 0) {
        storeWords();
        filling.fill(0);
        if (count % blockColumns == 0 && !writeBlock()) return false;
        if (first < n) {
            for (int row = 0; row < rollRows; ++row) {
                const uint64_t value = bits[size_t(row)] >> (8 - n);
                filling[size_t(row)] = value << (64 - (n - first));
            }
            count += n - first;
        }
    }
    return true;
}

// The word being filled into its place in the block, most significant byte first; stored again
// as it fills, so that a read of the block sees it.
void RollStore::storeWords() const {
    const size_t word =
        size_t((count - (count % 64 == 0 && count > 0 ? 64 : 0)) % blockColumns / 64);
    for (int row = 0; row < rollRows; ++row) {
        uint8_t* at = block.data() + size_t(row) * blockRowBytes + word * 8;
        const uint64_t value = filling[size_t(row)];
        for (int i = 0; i < 8; ++i)
            at[i] = uint8_t(value >> (56 - 8 * i));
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
