#pragma once

#include "platform/EmulatedClock.h"
#include "platform/MachineHost.h"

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

// The text a key poll returns: empty, one character code, or 0 and the scan code. One 32-bit
// word, always written whole: in a register at every poll, and copied without a stall (a word
// read back over narrower stores waits for them to reach the cache).
class KeyText {
public:
    constexpr KeyText() = default;
    constexpr KeyText(int length, char first, char second)
        : word(uint32_t(length & 0xFF) | uint32_t(uint8_t(first)) << 8 |
               uint32_t(uint8_t(second)) << 16) {}

    constexpr int length() const { return int(word & 0xFF); }
    // Byte 0 or 1 of the text.
    constexpr char byte(int index) const { return char(uint8_t(word >> (8 + 8 * index))); }

    friend constexpr bool operator==(KeyText, KeyText) = default;

private:
    uint32_t word = 0;
};

// The BIOS keyboard buffer: 15 keystrokes of type-ahead; a key that does not fit is dropped.
class Keyboard {
public:
    static constexpr int capacity = 15;

    Keyboard(HostLink& link, EmulatedClock& clock) : link(link), clock(clock) {}

    // Puts a keystroke into the buffer; false when the buffer was full and it was dropped.
    bool press(Keystroke key);
    bool empty() const { return count == 0; }
    void discardTypeAhead() { count = 0; }

    // Non-blocking poll: takes one key from the buffer, if any, and returns its text. The host
    // is called first when the sample it asked for has come; at the clock's limit a pass without
    // a conversion stops the machine after the host's call, the key left in the buffer.
    KeyText pollKey() {
        if (const uint64_t sample = clock.endPass(); sample >= nextHostCall)
            nextHostCall = link.host->beforeKeyPoll(sample);
        clock.stopAtPollAtLimit();
        if (count == 0) return {};
        return textOf(take());
    }
    // Waits for one key, takes it and returns its text (empty when none can come).
    KeyText waitKey();

    static KeyText textOf(Keystroke key);

private:
    Keystroke take();

    HostLink& link;
    EmulatedClock& clock;
    std::array<Keystroke, capacity> buffer{};
    int head = 0;
    int count = 0;
    uint64_t nextHostCall = 1;
};
