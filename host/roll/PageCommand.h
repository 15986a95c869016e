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

    // `printing`: the program's output goes to standard error; false: to /dev/null (where the
    // terminal is the front end's screen).
    PageCommand(std::string program, std::ostream& notices, bool printing);
    ~PageCommand();
    PageCommand(const PageCommand&) = delete;
    PageCommand& operator=(const PageCommand&) = delete;

    bool given() const { return !program.empty(); }
    void run(const std::string& path);
    // Reaps those that have ended, without waiting.
    void reap();
    // Waits up to `seconds` for those still running; says how many were left running.
    void finish(double seconds);
    // Where the notices go from now on (a terminal's standard error once it is given back).
    void tellTo(std::ostream& stream) { notices = &stream; }

private:
    struct Running {
        pid_t pid;
        std::string path;
    };
    void ended(const Running& command, int status);

    std::string program;
    bool printing;
    std::ostream* notices;
    std::vector<Running> running;
};
