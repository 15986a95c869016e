/*
 * Finds the recorder's program, decides whether its headless build is enough, builds the child's
 * environment and runs the child to its end. The child's process id is the one piece of state
 * shared here: launchModule sets and clears it, and the signal handler reads it. The order in
 * launchModule matters: the handler is installed, stop signals are blocked, the child is spawned
 * and its id stored, and only then are signals let through again.
 */
#include "launcher/Launch.h"

#include "BuildConfig.h"
#include "host/base/ExitCodes.h"
#include "host/base/Quoting.h"
#include "host/base/Signals.h"
#include "host/options/InputSetting.h"
#include "host/options/MachineOptions.h"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// The child to pass signals on to; a signal handler can reach nothing else.
std::atomic<pid_t> runningChild{0};
static_assert(std::atomic<pid_t>::is_always_lock_free, "read by a signal handler");

extern "C" void forwardSignal(int signal) {
    // Zero means there is no child, and kill with process id 0 would signal varn's whole process
    // group.
    if (runningChild > 0) ::kill(runningChild, signal);
}

bool hasName(const std::string& entry, const std::string& name) {
    // The '=' must follow the name directly: PROMPT matches "PROMPT=x" but not "PROMPT2=x". The
    // size check keeps the index within the entry.
    return entry.size() > name.size() && entry.compare(0, name.size(), name) == 0 &&
           entry[name.size()] == '=';
}

} // namespace

std::string moduleProgramBeside(const std::string& launcherPath, std::string& error,
                                const std::string& program) {
    // The slash is kept, so "/opt/bin/varn" gives "/opt/bin/" and names can be appended as they
    // are.
    const std::string folder = launcherPath.substr(0, launcherPath.rfind('/') + 1);
    const std::string places[] = {folder + program,
                                  folder + buildModuleFolderFromLauncher + "/" + program};
    for (const std::string& place : places)
        if (::access(place.c_str(), X_OK) == 0) return place;
    error = "cannot find " + program + " beside " + inQuotes(launcherPath) + ": neither " +
            inQuotes(places[0]) + " nor " + inQuotes(places[1]) + " is a program";
    return "";
}

bool headlessProgramSuffices(const TypedMachineOptions& machine,
                             const std::vector<std::string>& arguments) {
    if (machine.video != "headless" || !machine.screenshot.empty() || !machine.roll.empty() ||
        !machine.keys.empty() || !machine.publish.empty() || !machine.pagesDir.empty())
        return false;
    // miniSEED segments are libmseed's, so chartrec's; CSV and WAV segments are written headless.
    if (!machine.recordDir.empty() && machine.recordFormat != "" && machine.recordFormat != "wav" &&
        machine.recordFormat != "csv")
        return false;
    if (arguments.size() == 1 && arguments[0] == "--list-inputs") return false;
    std::string error;
    const auto input = parseInputSetting(machine.input, error);
    // An input that does not parse also answers false, and the parser's message is dropped here.
    if (!input) return false;
    switch (input->kind) {
    case InputKind::Sine:
    case InputKind::Square:
    case InputKind::Triangle:
    case InputKind::Noise:
    case InputKind::Dc:
    case InputKind::Raw: return true;
    case InputKind::File:
    case InputKind::Capture:
    case InputKind::Mqtt:
    case InputKind::Auto: break;
    }
    return false;
}

std::vector<std::string> launcherEnvironment(const std::vector<std::string>& inherited,
                                             const std::string& machineSettings) {
    std::vector<std::string> environment;
    // Inherited entries of both names are left out, so each name occurs once, with the value
    // appended below.
    for (const std::string& entry : inherited)
        if (!hasName(entry, "PROMPT") && !hasName(entry, machineOptionsVariable))
            environment.push_back(entry);
    environment.push_back(std::string("PROMPT=") + buildLauncherToken);
    environment.push_back(std::string(machineOptionsVariable) + "=" + machineSettings);
    return environment;
}

int launchModule(const std::string& program, const std::vector<std::string>& arguments,
                 const std::vector<std::string>& environment, std::string& error, int& killedBy) {
    killedBy = 0;
    // The arrays borrow the strings' memory, so program, arguments and environment must stay
    // unchanged until the spawn returns. Each array ends in a null pointer, as posix_spawn
    // requires.
    std::vector<char*> argv{const_cast<char*>(program.c_str())};
    for (const std::string& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    std::vector<char*> envp;
    for (const std::string& entry : environment)
        envp.push_back(const_cast<char*>(entry.c_str()));
    envp.push_back(nullptr);

    handleStopSignals(forwardSignal);

    // A stop signal that comes while the child starts waits until it can be passed on; the
    // child starts with none blocked and every one at its default, and installs its own.
    sigset_t stops, before;
    sigemptyset(&stops);
    for (const int signal : stopSignals)
        sigaddset(&stops, signal);
    ::sigprocmask(SIG_BLOCK, &stops, &before);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    posix_spawnattr_setsigmask(&attributes, &before);
    posix_spawnattr_setsigdefault(&attributes, &stops);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    pid_t child = 0;
    // posix_spawn returns the error number itself, which is why the message below is made from
    // status and not from errno.
    const int status =
        ::posix_spawn(&child, program.c_str(), nullptr, &attributes, argv.data(), envp.data());
    posix_spawnattr_destroy(&attributes);
    // Stored before the mask is restored: a stop signal held back meanwhile is delivered at that
    // moment, and the handler needs the id to pass it on.
    if (status == 0) runningChild = child;
    ::sigprocmask(SIG_SETMASK, &before, nullptr);
    if (status != 0) {
        error = "cannot start " + inQuotes(program) + ": " + std::strerror(status);
        return -1;
    }
    int waitStatus = 0;
    // A signal handled during the wait can break it off with EINTR while the child still runs, so
    // the wait is taken up again.
    while (::waitpid(child, &waitStatus, 0) < 0)
        if (errno != EINTR) {
            error = std::string("lost the module's process: ") + std::strerror(errno);
            return -1;
        }
    // Once waited for, the child's id may be given to another process, which must not get the
    // signals.
    runningChild = 0;
    if (WIFEXITED(waitStatus)) return WEXITSTATUS(waitStatus);
    // Without WUNTRACED, waitpid reports only children that have ended, so one that did not exit
    // was killed by a signal: signal 15 returns 143.
    killedBy = WTERMSIG(waitStatus);
    return exitSignalBase + killedBy;
}
