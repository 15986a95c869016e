#include "platform/MachineHost.h"

// The card's input with nothing plugged in.
uint8_t MachineHost::convert(uint64_t, double) {
    return 128;
}

uint64_t MachineHost::beforeKeyPoll(uint64_t) {
    return UINT64_MAX;
}

void MachineHost::pause(int) {}

void MachineHost::textWritten(std::string_view) {}
