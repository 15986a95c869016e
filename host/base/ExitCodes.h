#pragma once

// Exit codes of chartrec and varn beside the module's own 0 (Esc, its refusal, an error report,
// or the run's end reached).
inline constexpr int exitHostFailure = 1; // the run could not finish its own work (log, screenshot)
inline constexpr int exitBadSettings = 2; // bad options, or an input or front end that cannot open
inline constexpr int exitWindowClosed = 3; // the front end was closed
inline constexpr int exitSignalBase = 128; // stopped by a signal: 128 + its number
