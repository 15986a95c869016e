#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <sys/types.h>

// A log file written through a buffer of our own, so that a failure shows at the write that has
// it. Appends go to the buffer; writeThrough() hands them to the system, and sync() to the disk.
// After a failed write the file is cut back to what the last whole write left, so that it ends
// on a whole record, and the failure is kept to be reported once.
class LogFile {
public:
    LogFile() = default;
    ~LogFile();
    LogFile(const LogFile&) = delete;
    LogFile& operator=(const LogFile&) = delete;

    // `mustBeNew`: fails where a file of that name exists, never replacing it.
    bool open(const std::string& name, bool mustBeNew, std::string& error);
    // Appends a whole record; it never straddles two writes. False once writing has failed.
    // Where it fits in the buffer it is only copied there: a log appends a byte a sample.
    bool append(const void* data, size_t size) {
        if (failed() || used + size > buffer.size()) return appendThrough(data, size);
        std::memcpy(buffer.data() + used, data, size);
        used += size;
        return true;
    }
    // Writes what is buffered at the end of the file; false when the disk refused it.
    bool writeThrough();
    // Writes bytes at an offset (a header): false when they did not all go.
    bool writeAt(off_t offset, const void* data, size_t size);
    // Cuts the file back to `bytes` (at most its size), dropping what is buffered.
    bool truncate(uint64_t bytes);
    // Asks the system to put what it holds on the disk.
    bool sync();
    // Writes what is buffered, syncs and closes; false with the reason when anything failed and
    // was not reported before.
    bool close(std::string& error);

    // Bytes in the file: what writeThrough() has put there.
    uint64_t size() const { return written; }
    bool failed() const { return !failure.empty(); }
    // The failure, worded for a message; marks it reported.
    std::string takeFailure();

private:
    // Writes what is buffered first, then appends.
    bool appendThrough(const void* data, size_t size);

    int fd = -1;
    std::string path;
    std::array<char, 1 << 16> buffer{};
    size_t used = 0;
    uint64_t written = 0;
    std::string failure;
    bool reported = false;
};

// A write to `file` failed: the run stops (MachineHalt), keeping what was written before.
[[noreturn]] void stopOnFailure(LogFile& file);
