#pragma once

// SIGINT, SIGTERM and SIGHUP (the terminal went away) end a run cleanly: the handler only notes
// the signal, and the run loop stops the emulated PC at its next check.
void installStopSignalHandlers();
// Handles SIGINT, SIGTERM and SIGHUP with `handler`, restarting interrupted system calls.
void handleStopSignals(void (*handler)(int));
// The signal number received, or 0.
int pendingStopSignal();
