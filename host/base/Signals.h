#pragma once

// SIGINT and SIGTERM end a run cleanly: the handler only notes the signal, and the run loop
// stops the emulated PC at its next check.
void installStopSignalHandlers();
// Handles SIGINT and SIGTERM with `handler`, restarting interrupted system calls.
void handleStopSignals(void (*handler)(int));
// The signal number received, or 0.
int pendingStopSignal();
