#pragma once

#include "platform/MachineHost.h"
#include "platform/video/VideoAdapter.h"

#include <string>
#include <string_view>
#include <vector>

// Thrown by program end; carries the exit code out of the program to whoever started it.
struct ProcessExit {
    int exitCode;
};

// The program's DOS process: its command tail, its environment block, its standard handles
// and its end.
class DosProcess {
public:
    DosProcess(HostLink& link, VideoAdapter& console, std::string commandTail,
               std::vector<std::string> environment);

    // The tail as the program loader stored it, without its end marker.
    const std::string& commandTail() const { return tail; }
    // The environment entries, "NAME=value", in their stored order.
    const std::vector<std::string>& environment() const { return entries; }

    bool standardInputRedirected() const { return inputRedirected; }
    bool standardOutputRedirected() const { return outputRedirected; }
    void setRedirection(bool input, bool output) {
        inputRedirected = input;
        outputRedirected = output;
    }

    // DOS's Ctrl-Break checking; on at start, as DOS leaves it.
    bool breakChecking() const { return breakCheck; }
    void setBreakChecking(bool on) { breakCheck = on; }

    // Standard output: the screen through the BIOS, and the host.
    void writeStandardOutput(std::string_view text);

    // A short wait in the program's own time.
    void pause(int milliseconds) { link.host->pause(milliseconds); }

    [[noreturn]] void terminate(int exitCode) { throw ProcessExit{exitCode}; }

private:
    HostLink& link;
    VideoAdapter& console;
    std::string tail;
    std::vector<std::string> entries;
    bool inputRedirected = false;
    bool outputRedirected = false;
    bool breakCheck = true;
};
