#include "host/base/Signals.h"

#include <sys/prctl.h>
#include <unistd.h>

namespace {

// Written by the signal handler, read by the run loop: a signal handler can share nothing else.
volatile std::sig_atomic_t receivedSignal = 0;
// The handler a stop signal is passed on to, set once before any handler is installed.
void (*stopHandler)(int) = nullptr;

extern "C" void noteStopSignal(int signal) {
    receivedSignal = signal;
}

extern "C" void onStopSignal(int signal, siginfo_t* info, void*) {
    // The kernel raises SIGPIPE for our own write to a closed pipe as if we had sent it.
    if (signal == SIGPIPE && info != nullptr && info->si_code == SI_USER &&
        info->si_pid == ::getpid())
        return;
    if (stopHandler != nullptr) stopHandler(signal);
}

} // namespace

void handleStopSignals(void (*handler)(int)) {
    stopHandler = handler;
    struct sigaction action {};
    action.sa_sigaction = onStopSignal;
    // Restarted system calls: a signal only asks for a stop, it must not fail a write.
    action.sa_flags = SA_RESTART | SA_SIGINFO;
    sigemptyset(&action.sa_mask);
    for (const int signal : stopSignals)
        sigaction(signal, &action, nullptr);
}

void installStopSignalHandlers() {
    handleStopSignals(noteStopSignal);
}

int pendingStopSignal() {
    return receivedSignal;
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
