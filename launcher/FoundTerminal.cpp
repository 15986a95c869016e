#include "launcher/FoundTerminal.h"

#include "host/base/TerminalSequences.h"

#include <algorithm>
#include <cerrno>
#include <string>
#include <unistd.h>

namespace {

bool sameSettings(const termios& a, const termios& b) {
    return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_cflag == b.c_cflag &&
           a.c_lflag == b.c_lflag && std::equal(a.c_cc, a.c_cc + NCCS, b.c_cc);
}

void writeAll(int fd, const std::string& bytes) {
    for (size_t done = 0; done < bytes.size();) {
        const ssize_t written = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (written > 0)
            done += size_t(written);
        else if (written < 0 && errno != EINTR)
            return;
    }
}

} // namespace

FoundTerminal::FoundTerminal() {
    found = ::isatty(STDOUT_FILENO) && ::tcgetattr(STDOUT_FILENO, &settings) == 0;
}

bool FoundTerminal::giveBack() const {
    // A terminal changed from the background would stop varn (SIGTTOU); the module takes only
    // the terminal it runs in the foreground of.
    if (!found || ::tcgetpgrp(STDOUT_FILENO) != ::getpgrp()) return false;
    termios now{};
    if (::tcgetattr(STDOUT_FILENO, &now) != 0 || sameSettings(now, settings)) return false;
    // Whatever the module's last write broke off is cancelled first.
    writeAll(STDOUT_FILENO, std::string(terminalCancelSequence) + terminalLeaveSequence);
    // Keys typed at the dead module are not the shell's.
    ::tcflush(STDOUT_FILENO, TCIFLUSH);
    return ::tcsetattr(STDOUT_FILENO, TCSANOW, &settings) == 0;
}
