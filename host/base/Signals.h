#pragma once

#include <array>
#include <csignal>

// The signals that end a run the way SIGTERM does: the run stops at its next check, its files
// are completed, and it exits with 128 + the signal's number.
inline constexpr std::array<int, 8> stopSignals{SIGINT,  SIGTERM, SIGHUP,  SIGQUIT,
                                                SIGPIPE, SIGUSR1, SIGUSR2, SIGALRM};

// Notes every stop signal for pendingStopSignal() and stopRequestCount(). A SIGPIPE that a write
// of this process to a closed pipe raised is not a stop: the write fails instead, and its caller
// copes.
void installStopSignalHandlers();
// Handles every stop signal with `handler`, restarting interrupted system calls; a SIGPIPE of
// this process's own writes is ignored.
void handleStopSignals(void (*handler)(int));
// The number of the latest stop signal received, or 0.
int pendingStopSignal();
// How many times a stop has been asked for. A signal sent to the process group (Ctrl-C) reaches
// the module twice, directly and passed on by the launcher, its parent: a copy from the parent
// within a second of a copy from elsewhere, or the other way round, is the same request.
int stopRequestCount();

// Ends this process with a stop signal when its parent ends, however the parent ended; true
// when the parent is still there to be watched.
bool stopWhenParentEnds();
