/*
 * Writes a log through a buffer, keeping the first failure for the caller to report. `used` counts
 * the bytes waiting in the buffer, and `written` is the place in the file where they will go.
 * Appending fills the buffer and writes it out when the next piece does not fit. Once a write has
 * failed, later appends are refused, and close still releases the descriptor.
 */
#include "host/output/LogFile.h"

#include "host/base/Quoting.h"
#include "platform/MachineHost.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

LogFile::~LogFile() {
    if (fd >= 0) ::close(fd);
}

bool LogFile::open(const std::string& name, bool mustBeNew, std::string& error) {
    path = name;
    fd =
        ::open(name.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC | (mustBeNew ? O_EXCL : O_TRUNC), 0644);
    if (fd < 0) {
        // Kept because building the message may change errno, which is put back for the caller.
        const int cause = errno;
        error = "cannot write sample log " + inQuotes(name) + ": " + std::strerror(cause);
        errno = cause;
    }
    return fd >= 0;
}

bool LogFile::appendThrough(const void* data, size_t size) {
    if (failed()) return false;
    // The piece is copied whole, so it must fit an emptied buffer.
    if (used + size > buffer.size() && !writeThrough()) return false;
    std::memcpy(buffer.data() + used, data, size);
    used += size;
    return true;
}

bool LogFile::writeThrough() {
    if (failed()) return false;
    size_t done = 0;
    while (done < used) {
        const ssize_t wrote =
            ::pwrite(fd, buffer.data() + done, used - done, off_t(written + done));
        if (wrote < 0 && errno == EINTR) continue;
        if (wrote <= 0) {
            // A write that takes no bytes sets no errno, so it is reported as a full disk.
            failure = std::strerror(wrote < 0 ? errno : ENOSPC);
            // Only whole writes count: what a refused one left is cut away again.
            if (::ftruncate(fd, off_t(written)) != 0) written += done;
            used = 0;
            return false;
        }
        done += size_t(wrote);
    }
    written += done;
    used = 0;
    return true;
}

// Overwrites bytes in place without touching `written` or the buffer; a short write counts as a
// failure.
bool LogFile::writeAt(off_t offset, const void* data, size_t size) {
    ssize_t wrote;
    do {
        wrote = ::pwrite(fd, data, size, offset);
    } while (wrote < 0 && errno == EINTR);
    if (wrote == ssize_t(size)) return true;
    if (!failed()) failure = std::strerror(wrote < 0 ? errno : ENOSPC);
    return false;
}

bool LogFile::truncate(uint64_t bytes) {
    // Buffered bytes are dropped even when the cut is then refused.
    used = 0;
    if (bytes >= written || ::ftruncate(fd, off_t(bytes)) != 0) return false;
    written = bytes;
    return true;
}

bool LogFile::sync() {
    if (::fdatasync(fd) == 0) return true;
    if (!failed()) failure = std::strerror(errno);
    return false;
}

std::string LogFile::takeFailure() {
    reported = true;
    return "writing sample log " + inQuotes(path) + " failed: " + failure;
}

bool LogFile::close(std::string& error) {
    if (fd < 0) return false;
    // Each step runs even if the one before failed, and the first failure is the one kept.
    writeThrough();
    sync();
    if (::close(fd) != 0 && !failed()) failure = std::strerror(errno);
    fd = -1;
    if (!failed()) return true;
    // A failure already told through takeFailure leaves `error` alone, though the result is still
    // false.
    if (!reported) error = takeFailure();
    return false;
}

void stopOnFailure(LogFile& file) {
    throw MachineHalt{1, file.takeFailure() + "; what was written before is kept"};
}
