#include "host/base/Signals.h"

#include <ctime>
#include <sys/prctl.h>
#include <unistd.h>

namespace {

// Written by the signal handler, read by the run loop: a signal handler can share nothing else.
volatile std::sig_atomic_t receivedSignal = 0;
volatile std::sig_atomic_t stopRequests = 0;
// The handler a stop signal is passed on to, set once before any handler is installed; none:
// the signal is noted here.
void (*stopHandler)(int) = nullptr;

// The copy of the latest request not yet matched by its other copy, from the parent or from
// elsewhere. Touched by the handler only, which runs with every stop signal blocked.
struct UnmatchedCopy {
    bool waiting = false;
    timespec at{};
};
std::array<UnmatchedCopy, 2> unmatched{}; // [0]: from elsewhere, [1]: from the parent

constexpr double copyWindowSeconds = 1;

double secondsBetween(const timespec& from, const timespec& to) {
    return double(to.tv_sec - from.tv_sec) + double(to.tv_nsec - from.tv_nsec) * 1e-9;
}

void noteStopSignal(int signal, const siginfo_t* info) {
    receivedSignal = signal;
    timespec now{};
    ::clock_gettime(CLOCK_MONOTONIC, &now);
    const bool fromParent = info != nullptr && info->si_code == SI_USER &&
                            info->si_pid == ::getppid() && ::getppid() != 1;
    UnmatchedCopy& other = unmatched[fromParent ? 0 : 1];
    if (other.waiting && secondsBetween(other.at, now) < copyWindowSeconds) {
        other.waiting = false; // the second copy of a request already counted
        return;
    }
    stopRequests = stopRequests + 1;
    unmatched[fromParent ? 1 : 0] = {true, now};
}

extern "C" void onStopSignal(int signal, siginfo_t* info, void*) {
    // The kernel raises SIGPIPE for our own write to a closed pipe as if we had sent it.
    if (signal == SIGPIPE && info != nullptr && info->si_code == SI_USER &&
        info->si_pid == ::getpid())
        return;
    if (stopHandler != nullptr)
        stopHandler(signal);
    else
        noteStopSignal(signal, info);
}

} // namespace

void handleStopSignals(void (*handler)(int)) {
    stopHandler = handler;
    struct sigaction action {};
    action.sa_sigaction = onStopSignal;
    // Restarted system calls: a signal only asks for a stop, it must not fail a write.
    action.sa_flags = SA_RESTART | SA_SIGINFO;
    // One stop signal at a time: the handler's notes are never half made.
    sigemptyset(&action.sa_mask);
    for (const int signal : stopSignals)
        sigaddset(&action.sa_mask, signal);
    for (const int signal : stopSignals)
        sigaction(signal, &action, nullptr);
}

void installStopSignalHandlers() {
    handleStopSignals(nullptr);
}

int pendingStopSignal() {
    return receivedSignal;
}

int stopRequestCount() {
    return stopRequests;
}

bool stopWhenParentEnds() {
    const pid_t parent = ::getppid();
    if (::prctl(PR_SET_PDEATHSIG, SIGTERM) != 0) return false;
    // The parent may have gone before the request was in place: then nobody will send it. An
    // orphan is adopted by process 1 (or by a subreaper, which changes the parent too).
    if (::getppid() != parent || parent == 1) {
        ::raise(SIGTERM);
        return false;
    }
    return true;
}
