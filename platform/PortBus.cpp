/*
 * Gives each attached device a slot number and marks its ports with it. The Registration that
 * attach returns owns the range and frees it when destroyed or assigned over.
 */
#include "platform/PortBus.h"

#include <utility>

PortBus::PortBus() {
    mappings.push_back({}); // slot 0: nothing there
}

PortBus::Registration PortBus::attach(PortDevice& device, uint16_t first, uint32_t count) {
    // Slot numbers must fit in a byte. An empty Registration reports refusal, before anything has
    // changed.
    if (mappings.size() > 255 || count == 0 || first + count > 65536) return {};
    for (uint32_t port = first; port < first + count; ++port)
        if (slotOfPort[port] != unmapped) return {};
    const auto slot = uint8_t(mappings.size());
    mappings.push_back({&device, first});
    for (uint32_t port = first; port < first + count; ++port)
        slotOfPort[port] = slot;
    return {this, slot};
}

void PortBus::detach(uint8_t slot) {
    for (uint8_t& owner : slotOfPort)
        if (owner == slot) owner = unmapped;
    // The entry itself stays, so other slot numbers remain valid.
    mappings[slot].device = nullptr;
}

PortBus::Registration& PortBus::Registration::operator=(Registration&& other) noexcept {
    if (this != &other) {
        if (bus != nullptr) bus->detach(slot);
        bus = std::exchange(other.bus, nullptr);
        slot = other.slot;
    }
    return *this;
}

PortBus::Registration::~Registration() {
    if (bus != nullptr) bus->detach(slot);
}
