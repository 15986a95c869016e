#pragma once

#include "support/Programs.h"

#include <chrono>
#include <functional>
#include <signal.h>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

// The most memory a run may take: 20 MB, as the README promises. In the sanitizers' build their
// own shadow memory of every library loaded comes on top.
#if defined(__SANITIZE_ADDRESS__)
inline constexpr double peakMegabytesAllowed = 64;
#else
inline constexpr double peakMegabytesAllowed = 20;
#endif

// Whether every named program is on the PATH.
inline bool programsFound(std::initializer_list<const char*> names) {
    for (const char* name : names)
        if (std::system(("command -v " + std::string(name) + " >/dev/null 2>&1").c_str()) != 0)
            return false;
    return true;
}

// Waits up to `seconds` for the condition; true once it holds.
inline bool waitFor(const std::function<bool()>& condition, double seconds = 15) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (std::chrono::steady_clock::now() < end) {
        if (condition()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return condition();
}

// A command run in the background through the shell, in a process group of its own, ended when
// it goes. Environment settings go through env: "env NAME=value program ...".
class BackgroundProcess {
public:
    explicit BackgroundProcess(const std::string& command) {
        pid = ::fork();
        if (pid == 0) {
            ::setpgid(0, 0);
            // exec: the process waited for is the program itself, not a shell around it.
            ::execl("/bin/sh", "sh", "-c", ("exec " + command).c_str(),
                    static_cast<char*>(nullptr));
            ::_exit(127);
        }
        // Both sides set the group, so that it exists before either goes on.
        if (pid > 0) ::setpgid(pid, pid);
    }
    ~BackgroundProcess() {
        if (pid > 0 && !finished) {
            ::kill(-pid, SIGKILL);
            ::waitpid(pid, nullptr, 0);
        }
    }
    BackgroundProcess(const BackgroundProcess&) = delete;
    BackgroundProcess& operator=(const BackgroundProcess&) = delete;

    // Signals the whole group: the program and what it started.
    void signal(int number) const { ::kill(-pid, number); }
    // Signals the program alone.
    void signalLeader(int number) const { ::kill(pid, number); }
    pid_t processId() const { return pid; }
    // Waits for the end; the exit code, or -1 when it did not end in time.
    int wait(double seconds = 30) {
        int status = 0;
        const auto ended = [&] {
            if (!finished && ::waitpid(pid, &status, WNOHANG) == pid) {
                finished = true;
                exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
            }
            return finished;
        };
        return waitFor(ended, seconds) ? exitCode : -1;
    }

private:
    pid_t pid = -1;
    bool finished = false;
    int exitCode = -1;
};

// A command through bash (process substitution works): its exit code and the peak memory of the
// largest process in it, in megabytes.
struct MeasuredRun {
    int exitCode = -1;
    double peakMegabytes = 0;
};
inline MeasuredRun runMeasured(const std::string& command) {
    const pid_t child = ::fork();
    if (child == 0) {
        ::execl("/bin/bash", "bash", "-c", command.c_str(), static_cast<char*>(nullptr));
        ::_exit(127);
    }
    int status = 0;
    rusage usage{}; // of bash and the processes it waited for: the largest of them
    ::wait4(child, &status, 0, &usage);
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, double(usage.ru_maxrss) / 1024.0};
}
