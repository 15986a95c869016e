/*
 * Finds a broker's user name and password in a file or, when no file is named, through the
 * caller's lookup of two environment variables. A file is opened first, then checked and read
 * through the same descriptor, and its text is split by lineOf. Success with empty credentials
 * means that none were given, which callers must tell apart from failure. The error texts name the
 * file or the variables, not the values read.
 */
#include "host/publish/BrokerCredentials.h"

#include "host/base/Quoting.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr size_t mostFileBytes = 64 * 1024; // two lines, with room to spare

// The file's text; the reason it cannot be read in `fault`.
std::string readSmallFile(int descriptor, std::string& fault) {
    // After a fault the text may be partial, so the caller must look at `fault` before using it.
    // The limit is tested before appending: 65536 bytes pass, one more does not.
    std::string text;
    char block[4096];
    for (ssize_t got; (got = ::read(descriptor, block, sizeof block)) != 0;) {
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) {
            fault = std::strerror(errno);
            break;
        }
        if (text.size() + size_t(got) > mostFileBytes) {
            fault = "more than 64 kB";
            break;
        }
        text.append(block, size_t(got));
    }
    return text;
}

std::string lineOf(const std::string& text, size_t& from) {
    // `from` ends one past the newline, or at size + 1 when there was none: "user" leaves 5,
    // "user\n" also leaves 5 but with a size of 5. Calling again with `from` beyond the size would
    // make substr throw.
    const size_t end = std::min(text.find('\n', from), text.size());
    std::string line = text.substr(from, end - from);
    from = end + 1;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    return line;
}

} // namespace

bool readBrokerCredentials(const std::string& file,
                           const std::function<const char*(const char*)>& variable,
                           std::optional<BrokerCredentials>& credentials, std::string& error) {
    credentials.reset();
    if (file.empty()) {
        const char* username = variable(brokerUsernameVariable);
        const char* password = variable(brokerPasswordVariable);
        // An empty variable counts as unset. A password alone is an error, while a user name alone
        // gets an empty password.
        if (username == nullptr || *username == '\0') {
            if (password != nullptr && *password != '\0') {
                error = std::string(brokerPasswordVariable) + " is set without " +
                        brokerUsernameVariable;
                return false;
            }
            return true;
        }
        credentials = BrokerCredentials{username, password != nullptr ? password : ""};
        return true;
    }
    const std::string named = "--publish-credentials " + inQuotes(file);
    const int descriptor = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    if (descriptor < 0) {
        error = "cannot read " + named + ": " + std::strerror(errno);
        return false;
    }
    // Asked of the file opened, so that what is read is what was checked.
    struct stat status {};
    std::string fault;
    const bool statted = ::fstat(descriptor, &status) == 0;
    const bool regular = statted && S_ISREG(status.st_mode);
    // Only the bits for others count: mode 0640 passes, 0644 is refused.
    const bool open = regular && (status.st_mode & (S_IROTH | S_IWOTH)) == 0;
    const std::string text = open ? readSmallFile(descriptor, fault) : "";
    ::close(descriptor);
    // Asked before `open`, which is false for anything but a regular file and would give the wrong
    // reason.
    if (!regular) {
        error = named + " is not a file";
        return false;
    }
    if (!open) {
        error = named + " may be read or written by others; chmod o-rw it first";
        return false;
    }
    if (!fault.empty()) {
        error = "cannot read " + named + ": " + fault;
        return false;
    }
    size_t from = 0;
    BrokerCredentials given;
    given.username = lineOf(text, from);
    // The test tells a missing second line, taken as an empty password, from one that can be cut
    // out.
    given.password = from <= text.size() ? lineOf(text, from) : "";
    if (given.username.empty()) {
        error = named + " has no user name on its first line";
        return false;
    }
    credentials = std::move(given);
    return true;
}
