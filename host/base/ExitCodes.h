#pragma once

#include <string_view>

// Exit codes of chartrec and varn beside the module's own 0 (Esc, its refusal, an error report,
// or the run's end reached).
inline constexpr int exitHostFailure = 1; // the run could not finish its own work (log, screenshot)
inline constexpr int exitBadSettings = 2; // bad options, or an input, front end or output refused
inline constexpr int exitWindowClosed = 3; // the front end was closed
inline constexpr int exitSignalBase = 128; // stopped by a signal: 128 + its number

// The codes as both programs' help lists them, a code and what it means on each line (no line
// break after the last); the documentation's table of exit codes says the same, and a test
// holds the two together.
inline constexpr std::string_view exitCodesHelp =
    "Exit codes:\n"
    "  0      the module ended (Esc, its refusal, or after an error report), or --samples, "
    "--duration or the end of a file: input was reached\n"
    "  1      the run ended but its sample log, its screenshot, its roll or its day's page could "
    "not be written\n"
    "  2      bad options, an input or a window that cannot be opened, or an output that could "
    "not be written; nothing ran\n"
    "  3      the window was closed or its display went away, or the terminal hung up\n"
    "  128+N  stopped by signal N";
