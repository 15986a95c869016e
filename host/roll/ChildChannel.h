#pragma once

#include <cerrno>
#include <string>
#include <unistd.h>

// Writes all of `bytes` to a drawing child's pipe, going on after a signal; a closed pipe ends
// it quietly, since the other side has gone and hears nothing more.
inline void sendAll(int channel, const std::string& bytes) {
    for (size_t done = 0; done < bytes.size();) {
        const ssize_t sent = ::write(channel, bytes.data() + done, bytes.size() - done);
        if (sent < 0 && errno == EINTR) continue;
        if (sent <= 0) return;
        done += size_t(sent);
    }
}
