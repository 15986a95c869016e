#include "platform/PortBus.h"

#include <utility>

PortBus::PortBus() {
    mappings.push_back({}); // slot 0: nothing there
}

uint8_t PortBus::readPortByte(uint16_t port) {
    const Mapping& mapping = mappings[slotOfPort[port]];
    if (mapping.device == nullptr) return 0xFF;
    return mapping.device->readPort(uint16_t(port - mapping.first));
}

void PortBus::writePortByte(uint16_t port, uint8_t value) {
    const Mapping& mapping = mappings[slotOfPort[port]];
    if (mapping.device != nullptr) mapping.device->writePort(uint16_t(port - mapping.first), value);
}

PortBus::Registration PortBus::attach(PortDevice& device, uint16_t first, uint32_t count) {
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
