/*
 * Collects what a run writes to a pseudo-terminal: text() drains the master side into one growing
 * string, and shows() repeats that until a pattern matches or time runs out.
 */
#pragma once

#include "support/Processes.h"

#include <fcntl.h>
#include <pty.h>
#include <regex>
#include <string>
#include <unistd.h>

// A pseudo-terminal for a run's standard error, read as the run writes.
class ErrTerminal {
public:
    ErrTerminal() {
        char name[256] = {};
        // path stays empty when no terminal could be opened.
        if (::openpty(&master, &slave, name, nullptr, nullptr) == 0) path = name;
        ::fcntl(master, F_SETFL, O_NONBLOCK);
    }
    ~ErrTerminal() {
        ::close(master);
        ::close(slave);
    }
    ErrTerminal(const ErrTerminal&) = delete;
    ErrTerminal& operator=(const ErrTerminal&) = delete;
    // Everything written so far.
    const std::string& text() {
        char bytes[4096];
        // With nothing waiting, the non-blocking read returns -1 and ends the loop.
        for (ssize_t got; (got = ::read(master, bytes, sizeof bytes)) > 0;)
            written.append(bytes, size_t(got));
        return written;
    }
    bool shows(const std::regex& pattern, double seconds = 30) {
        return waitFor([&] { return std::regex_search(text(), pattern); }, seconds);
    }
    std::string path;

private:
    int master = -1, slave = -1;
    std::string written;
};
