#pragma once

#include <ostream>
#include <string>
#include <sys/types.h>
#include <vector>

// The program run after each page file is written (--on-page): started with the file's path as
// its one argument, without a shell (the path is never read as words), and never waited for on
// the recording's path: each is reaped when it has ended, and an end other than exit status 0,
// or a program that cannot start, is one line on `notices`. At most a few run at once; past
// that a file's program is not started, and a line says so.
class PageCommand {
public:
    static constexpr size_t mostRunning = 4;

    PageCommand(std::string program, std::ostream& notices);
    ~PageCommand();
    PageCommand(const PageCommand&) = delete;
    PageCommand& operator=(const PageCommand&) = delete;

    bool given() const { return !program.empty(); }
    void run(const std::string& path);
    // Reaps those that have ended, without waiting.
    void reap();
    // Waits up to `seconds` for those still running; says how many were left running.
    void finish(double seconds);

private:
    struct Running {
        pid_t pid;
        std::string path;
    };
    void ended(const Running& command, int status);

    std::string program;
    std::ostream& notices;
    std::vector<Running> running;
};
