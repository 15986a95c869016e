#pragma once

#include <array>
#include <cstdint>

// A keystroke as the BIOS stores it: scan code in the high byte, character code in the low byte.
// Keys without a character code (function, cursor and editing keys, Alt combinations) have 0
// there; Ctrl-Break is stored as 0x0000.
using Keystroke = uint16_t;

inline constexpr Keystroke keystroke(uint8_t scanCode, uint8_t character) {
    return Keystroke(scanCode << 8 | character);
}
inline constexpr Keystroke ctrlBreakKeystroke = 0x0000;

// The text a key poll returns: empty, one character code, or 0 and the scan code.
struct KeyText {
    uint8_t length = 0;
    std::array<char, 2> bytes{};

    friend bool operator==(const KeyText&, const KeyText&) = default;
};

class Keyboard;

// What the host does for the keyboard: feed it keys as polls go by, and wait for one.
class KeyboardHost {
public:
    virtual ~KeyboardHost() = default;
    // Called before poll number `poll` (counted from 1) reads the buffer; returns the number of
    // the next poll before which the host wants to be called again.
    virtual uint64_t beforePoll(uint64_t poll, Keyboard& keyboard) = 0;
    // Blocks until a key is in the buffer, or returns at once when no keyboard can give one.
    virtual void waitForKey(Keyboard& keyboard) = 0;
};

// The BIOS keyboard buffer: 15 keystrokes of type-ahead; a key that does not fit is dropped.
class Keyboard {
public:
    static constexpr int capacity = 15;

    void setHost(KeyboardHost* keyboardHost, uint64_t firstCall = 1);

    // Puts a keystroke into the buffer; false when the buffer was full and it was dropped.
    bool press(Keystroke key);
    bool empty() const { return count == 0; }
    void discardTypeAhead() { count = 0; }
    uint64_t polls() const { return pollCount; }

    // Non-blocking poll: takes one key from the buffer, if any, and returns its text.
    KeyText pollKey() {
        if (++pollCount >= nextHostCall && host != nullptr)
            nextHostCall = host->beforePoll(pollCount, *this);
        if (count == 0) return {};
        return textOf(take());
    }
    // Waits for one key, takes it and returns its text (empty when none can come).
    KeyText waitKey();

    static KeyText textOf(Keystroke key);

private:
    Keystroke take();

    std::array<Keystroke, capacity> buffer{};
    int head = 0;
    int count = 0;
    uint64_t pollCount = 0;
    uint64_t nextHostCall = UINT64_MAX;
    KeyboardHost* host = nullptr;
};
