#include "platform/Keyboard.h"

void Keyboard::setHost(KeyboardHost* keyboardHost, uint64_t firstCall) {
    host = keyboardHost;
    nextHostCall = firstCall;
}

bool Keyboard::press(Keystroke key) {
    if (count == capacity) return false;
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
    if (count == 0 && host != nullptr) host->waitForKey(*this);
    if (count == 0) return {};
    return textOf(take());
}

KeyText Keyboard::textOf(Keystroke key) {
    if (key == ctrlBreakKeystroke) return {};
    const auto character = uint8_t(key & 0xFF);
    if (character != 0 && character != 0xE0) return {1, {char(character), 0}};
    return {2, {0, char(key >> 8)}};
}
