/*
 * Walks keys sorted by pass with one forward index and returns the poll at which it next has work.
 */
#include "host/ScriptedKeyboard.h"

#include "host/RecorderRun.h"
#include "host/Signals.h"
#include "platform/Machine.h"

#include <algorithm>

uint64_t ScriptedKeyboard::beforePoll(uint64_t poll, Keyboard& keyboard) {
    if (const int signal = pendingStopSignal()) throw MachineHalt{exitSignalBase + signal};
    for (; next < keys.size() && keys[next].pass <= poll; ++next)
        if (keys[next].pass == poll) keyboard.press(keys[next].key);
    // Caps the gap at 4096 polls, so a stop signal is noticed between distant keys.
    const uint64_t checkAgain = poll + signalCheckInterval;
    return next < keys.size() ? std::min(checkAgain, keys[next].pass) : checkAgain;
}
