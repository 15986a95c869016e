/*
 * Keeps type-ahead as a ring: head is the oldest key, count how many are waiting.
 */
#include "platform/Keyboard.h"

bool Keyboard::press(Keystroke key) {
    if (count == capacity) return false;
    // With head 13 and count 4 the key goes to slot 2.
    buffer[(head + count) % capacity] = key;
    ++count;
    return true;
}

Keystroke Keyboard::take() {
    const Keystroke key = buffer[head];
    head = (head + 1) % capacity;
    --count;
    return key;
}

KeyText Keyboard::waitKey() {
    // The host may press a key meanwhile, so count is read again.
    if (count == 0) link.host->waitForKey();
    if (count == 0) return {};
    return textOf(take());
}

KeyText Keyboard::textOf(Keystroke key) {
    if (key == ctrlBreakKeystroke) return {};
    const auto character = uint8_t(key & 0xFF);
    // 0xE0 marks the grey cursor and editing keys of the enhanced keyboard: no character.
    if (character != 0 && character != 0xE0) return {1, char(character), 0};
    return {2, 0, char(key >> 8)};
}
