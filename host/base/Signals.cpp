#include "host/base/Signals.h"

#include <csignal>

namespace {

// Written by the signal handler, read by the run loop: a signal handler can share nothing else.
volatile std::sig_atomic_t receivedSignal = 0;

extern "C" void noteStopSignal(int signal) {
    receivedSignal = signal;
}

} // namespace

void handleStopSignals(void (*handler)(int)) {
    struct sigaction action {};
    action.sa_handler = handler;
    // Restarted system calls: a signal only asks for a stop, it must not fail a write.
    action.sa_flags = SA_RESTART;
    sigemptyset(&action.sa_mask);
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
    sigaction(SIGHUP, &action, nullptr);
}

void installStopSignalHandlers() {
    handleStopSignals(noteStopSignal);
}

int pendingStopSignal() {
    return receivedSignal;
}
