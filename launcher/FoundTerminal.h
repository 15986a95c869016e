#pragma once

#include <termios.h>

// The terminal on varn's standard output as varn found it, to give back when the module dies by
// a signal with the terminal taken (raw, on its alternate screen with the cursor hidden): the
// module can no longer give it back itself, and varn's own line would be lost on that screen.
class FoundTerminal {
public:
    // Notes the settings of the terminal on standard output; nothing where it is not one.
    FoundTerminal();

    // After the module died by a signal: where its settings are no longer those found (the
    // module took the terminal), sends what leaves the alternate screen, shows the cursor,
    // resets the colours and brings the title back, and puts the settings back. True when it
    // gave the terminal back.
    bool giveBack() const;

private:
    bool found = false;
    termios settings{};
};
