#include "host/roll/WholeFile.h"

#include "host/base/FileNames.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace {

std::string lastError() {
    return std::strerror(errno);
}

// Gives the unnamed file `fd` the name `path`, which must not exist yet.
bool linkUnnamed(int fd, const std::string& path) {
    const std::string self = "/proc/self/fd/" + std::to_string(fd);
    if (::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, path.c_str(), AT_SYMLINK_FOLLOW) == 0)
        return true;
    // Without /proc, by the descriptor itself: only a privileged process may.
    if (errno != ENOENT || ::access("/proc/self/fd", F_OK) == 0) return false;
    return ::linkat(fd, "", AT_FDCWD, path.c_str(), AT_EMPTY_PATH) == 0;
}

// Gives it the name `path` over the file of that name: linked beside it first, then renamed over
// it, so that the name never lacks a whole file (a kill in the instant between the two would
// leave the new file, whole, beside it).
bool linkOver(int fd, const std::string& path) {
    for (int attempt = 0; attempt < 100; ++attempt) {
        const std::string beside =
            path + ".new-" + std::to_string(::getpid()) + "-" + std::to_string(attempt);
        if (linkUnnamed(fd, beside)) {
            if (::rename(beside.c_str(), path.c_str()) == 0) return true;
            const int why = errno;
            ::unlink(beside.c_str());
            errno = why;
            return false;
        }
        if (errno != EEXIST) return false;
    }
    return false;
}

} // namespace

WholeFile::WholeFile(std::string named, Naming how) : path(std::move(named)), naming(how) {}

WholeFile::~WholeFile() {
    discard();
}

bool WholeFile::open(std::string& error) {
    if (naming == Naming::Unnamed) {
        fd = ::open(folderOf(path).c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
        // Refused by a file system (or a kernel) without unnamed files: a temporary name, then.
        if (fd < 0 && errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL) {
            error = lastError();
            return false;
        }
    }
    if (fd < 0) {
        temporary = path + ".XXXXXX";
        fd = ::mkostemp(temporary.data(), O_CLOEXEC);
        if (fd < 0) {
            error = lastError();
            temporary.clear();
            return false;
        }
        // mkostemp makes it private; a roll is as readable as any file the user makes.
        const mode_t mask = ::umask(0);
        ::umask(mask);
        ::fchmod(fd, 0666 & ~mask);
    }
    const cookie_io_functions_t functions{nullptr, writeTo, nullptr, closeFile};
    file = ::fopencookie(this, "w", functions);
    if (file == nullptr) {
        error = lastError();
        discard();
        return false;
    }
    return true;
}

ssize_t WholeFile::writeTo(void* self, const char* bytes, size_t length) {
    auto* whole = static_cast<WholeFile*>(self);
    size_t done = 0;
    while (done < length) {
        const ssize_t wrote = ::write(whole->fd, bytes + done, length - done);
        if (wrote < 0 && errno == EINTR) continue;
        if (wrote <= 0) {
            if (whole->refused.empty())
                whole->refused = wrote < 0 ? lastError() : "the write failed";
            break;
        }
        done += size_t(wrote);
    }
    return ssize_t(done);
}

// The stream closes; the descriptor stays for the naming.
int WholeFile::closeFile(void*) {
    return 0;
}

bool WholeFile::name(std::string& error) {
    const bool flushed = std::fflush(file) == 0 && refused.empty();
    if (!flushed || ::fsync(fd) != 0) {
        error = !refused.empty() ? refused : flushed ? lastError() : "the write failed";
        discard();
        return false;
    }
    const bool named = !temporary.empty()      ? ::rename(temporary.c_str(), path.c_str()) == 0
                       : linkUnnamed(fd, path) ? true
                       : errno == EEXIST       ? linkOver(fd, path)
                                               : false;
    if (!named) {
        error = lastError();
        discard();
        return false;
    }
    temporary.clear(); // the name is the file's now
    discard();
    return true;
}

void WholeFile::discard() {
    if (file != nullptr) std::fclose(file);
    file = nullptr;
    if (fd >= 0) ::close(fd);
    fd = -1;
    if (!temporary.empty()) ::unlink(temporary.c_str());
    temporary.clear();
}
