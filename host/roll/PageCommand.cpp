/*
 * Starts the program for each page path with posix_spawnp and keeps the process ids in `running`
 * until waitpid has collected them. run() and the destructor reap without waiting; only finish()
 * sleeps, between rounds of reaping, and then lets go of what is left. Failures are told on the
 * notice stream and not returned to the caller.
 */
#include "host/roll/PageCommand.h"

#include "host/base/Quoting.h"

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

extern char** environ;

PageCommand::PageCommand(std::string command, std::ostream& noticeStream, bool toErr)
    : program(std::move(command)), printing(toErr), notices(&noticeStream) {}

PageCommand::~PageCommand() {
    reap();
}

void PageCommand::run(const std::string& path) {
    if (program.empty()) return;
    // Those that have ended give up their places before the limit is tested.
    reap();
    const std::string told = "chartrec: --on-page " + inQuotes(program) + " " + inQuotes(path);
    if (running.size() >= mostRunning) {
        *notices << told << " not run: " << running.size() << " are still running\n";
        return;
    }
    // Nothing to read from the recorder's input; what it prints goes to standard error.
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    if (printing) {
        posix_spawn_file_actions_adddup2(&actions, STDERR_FILENO, STDOUT_FILENO);
    } else {
        // File actions run in the order added: standard output is opened on /dev/null first, and
        // standard error is then made a copy of it.
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
    }
    // It starts with the signals as a new program finds them, not as the recorder holds them.
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t none, all;
    sigemptyset(&none);
    sigfillset(&all);
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setsigdefault(&attributes, &all);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    // The argument list takes writable characters, so it points into copies that live until the
    // spawn call is over.
    std::string argument0 = program, argument1 = path;
    char* arguments[] = {argument0.data(), argument1.data(), nullptr};
    pid_t pid = 0;
    const int failed =
        ::posix_spawnp(&pid, program.c_str(), &actions, &attributes, arguments, environ);
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    if (failed != 0) {
        *notices << told << " cannot start: " << std::strerror(failed) << '\n';
        return;
    }
    running.push_back({pid, path});
}

void PageCommand::ended(const Running& command, int status) {
    if (WIFEXITED(status) && WEXITSTATUS(status) == 0) return;
    *notices << "chartrec: --on-page " << inQuotes(program) << " " << inQuotes(command.path)
             << (WIFEXITED(status)
                     ? " ended with exit status " + std::to_string(WEXITSTATUS(status))
                     : " ended by signal " + std::to_string(WTERMSIG(status)))
             << '\n';
}

void PageCommand::reap() {
    for (size_t i = 0; i < running.size();) {
        int status = 0;
        // A result of 0 means still running, and an interrupted call is tried again at the next
        // reaping. On another error, such as no such child, the entry is dropped without a notice.
        const pid_t got = ::waitpid(running[i].pid, &status, WNOHANG);
        if (got == 0 || (got < 0 && errno == EINTR)) {
            ++i;
            continue;
        }
        if (got == running[i].pid) ended(running[i], status);
        running.erase(running.begin() + long(i));
    }
}

void PageCommand::finish(double seconds) {
    constexpr long stepNanoseconds = 20'000'000;
    // Time is counted in steps of 20 ms and not read from a clock: 1 second is about 50 rounds,
    // and 0 goes straight to the single reap below.
    for (double waited = 0; !running.empty() && waited < seconds; waited += 0.02) {
        reap();
        if (running.empty()) break;
        const timespec step{0, stepNanoseconds};
        ::nanosleep(&step, nullptr);
    }
    reap();
    if (!running.empty())
        *notices << "chartrec: --on-page " << inQuotes(program) << ": " << running.size()
                 << " still running at the end, left to finish on their own\n";
    running.clear();
}
