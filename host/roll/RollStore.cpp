#include "host/roll/RollStore.h"

#include "host/base/Quoting.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/uio.h>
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
    const uint64_t inBlock = count % blockColumns;
    const size_t byte = size_t(inBlock / 8);
    const int shift = int(inBlock % 8);
    const auto keep = uint8_t(0xFF00u >> shift);
    const unsigned wanted = 0xFF00u >> columnsToAdd;
    for (int row = 0; row < rollRows; ++row) {
        uint8_t* at = block.data() + size_t(row) * memoryStride + byte;
        const unsigned value = unsigned(bits[size_t(row)]) & wanted;
        at[0] = uint8_t((at[0] & keep) | (value >> shift));
        if (shift + columnsToAdd > 8) at[1] = uint8_t(value << (8 - shift));
    }
    count += uint64_t(columnsToAdd);
    if (count / blockColumns > blocksWritten) return writeBlock();
    return failed.empty();
}

// A whole block to the file, its rows one after another; the columns that spilled past its end
// begin the next one.
bool RollStore::writeBlock() {
    std::array<iovec, rollRows> rows{};
    for (int row = 0; row < rollRows; ++row)
        rows[size_t(row)] = {block.data() + size_t(row) * memoryStride, blockRowBytes};
    size_t done = 0;
    while (done < blockBytes) {
        // Whole rows go in one call; after a short write the rest goes row by row.
        ssize_t wrote;
        if (done == 0) {
            wrote = ::pwritev(fd, rows.data(), rollRows, off_t(blocksWritten * blockBytes));
        } else {
            const size_t row = done / blockRowBytes, inRow = done % blockRowBytes;
            wrote = ::pwrite(fd, block.data() + row * memoryStride + inRow, blockRowBytes - inRow,
                             off_t(blocksWritten * blockBytes + done));
        }
        if (wrote < 0 && errno == EINTR) continue;
        if (wrote <= 0) {
            failed = std::strerror(wrote < 0 ? errno : ENOSPC);
            // The block stays in memory and readable; the few columns past it are let go.
            count = (blocksWritten + 1) * blockColumns;
            return false;
        }
        done += size_t(wrote);
    }
    ++blocksWritten;
    for (int row = 0; row < rollRows; ++row) {
        uint8_t* at = block.data() + size_t(row) * memoryStride;
        const uint8_t spilled = at[blockRowBytes];
        std::memset(at, 0, memoryStride);
        at[0] = spilled;
    }
    return true;
}

bool RollStore::readBlockBytes(uint64_t blockIndex, int row, size_t byte, size_t length,
                               uint8_t* out) const {
    if (blockIndex == blocksWritten) {
        std::memcpy(out, block.data() + size_t(row) * memoryStride + byte, length);
        return true;
    }
    size_t done = 0;
    const off_t at = off_t(blockIndex * blockBytes + size_t(row) * blockRowBytes + byte);
    while (done < length) {
        const ssize_t got = ::pread(fd, out + done, length - done, at + off_t(done));
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) return false;
        done += size_t(got);
    }
    return true;
}

bool RollStore::readRow(int row, uint64_t first, uint64_t length, uint8_t* out) const {
    if (length == 0) return true;
    if (row < 0 || row >= rollRows || first > count || length > count - first) return false;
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
