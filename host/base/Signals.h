#pragma once

#include <array>
#include <csignal>

// The signals that end a run the way SIGTERM does: the run stops at its next check, its files
// are completed, and it exits with 128 + the signal's number.
inline constexpr std::array<int, 8> stopSignals{SIGINT,  SIGTERM, SIGHUP,  SIGQUIT,
                                                SIGPIPE, SIGUSR1, SIGUSR2, SIGALRM};

// Notes every stop signal for pendingStopSignal(). A SIGPIPE that a write of this process to a
// closed pipe raised is not a stop: the write fails instead, and its caller copes.
void installStopSignalHandlers();
// Handles every stop signal with `handler`, restarting interrupted system calls; a SIGPIPE of
// this process's own writes is ignored.
void handleStopSignals(void (*handler)(int));
// The signal number received, or 0.
int pendingStopSignal();

// Ends this process with a stop signal when its parent ends, however the parent ended; true
// when the parent is still there to be watched.
bool stopWhenParentEnds();
