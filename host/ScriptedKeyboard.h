#pragma once

#include "host/KeyScript.h"
#include "platform/Keyboard.h"

#include <vector>

// Feeds scripted keys to the passes that take them and stops the machine on SIGINT or SIGTERM.
class ScriptedKeyboard final : public KeyboardHost {
public:
    explicit ScriptedKeyboard(std::vector<ScriptedKey> keys) : keys(std::move(keys)) {}

    uint64_t beforePoll(uint64_t poll, Keyboard& keyboard) override;
    // Nobody types at a scripted run.
    void waitForKey(Keyboard&) override {}

private:
    static constexpr uint64_t signalCheckInterval = 4096;
    std::vector<ScriptedKey> keys;
    size_t next = 0;
};
