#pragma once

#include <array>
#include <cstdint>
#include <vector>

// A device that answers a range of I/O ports; offsets count from the range's first port.
class PortDevice {
public:
    virtual ~PortDevice() = default;
    virtual uint8_t readPort(uint16_t offset) = 0;
    virtual void writePort(uint16_t offset, uint8_t value) = 0;
};

// The PC's 16-bit I/O space. A read that no device answers returns 0xFF (the floating bus);
// a write that no device takes is dropped.
class PortBus {
public:
    class Registration;

    PortBus();
    PortBus(const PortBus&) = delete;
    PortBus& operator=(const PortBus&) = delete;

    // One 8-bit transfer on a 16-bit port number. Inline, so that the program's transfer reaches
    // its device in one call, as the sound card's two at every sample do.
    uint8_t readPortByte(uint16_t port) {
        const Mapping& mapping = mappings[slotOfPort[port]];
        if (mapping.device == nullptr) return 0xFF;
        return mapping.device->readPort(uint16_t(port - mapping.first));
    }
    void writePortByte(uint16_t port, uint8_t value) {
        const Mapping& mapping = mappings[slotOfPort[port]];
        if (mapping.device != nullptr)
            mapping.device->writePort(uint16_t(port - mapping.first), value);
    }

    // Maps `count` ports from `first` to the device for as long as the registration lives.
    // Returns an empty registration when a port of the range is already taken.
    Registration attach(PortDevice& device, uint16_t first, uint32_t count);

private:
    struct Mapping {
        PortDevice* device = nullptr;
        uint16_t first = 0;
    };
    static constexpr uint8_t unmapped = 0;

    void detach(uint8_t slot);

    std::array<uint8_t, 65536> slotOfPort{};
    std::vector<Mapping> mappings;
};

class PortBus::Registration {
public:
    Registration() = default;
    Registration(PortBus* bus, uint8_t slot) : bus(bus), slot(slot) {}
    Registration(Registration&& other) noexcept : bus(other.bus), slot(other.slot) {
        other.bus = nullptr;
    }
    Registration& operator=(Registration&& other) noexcept;
    Registration(const Registration&) = delete;
    Registration& operator=(const Registration&) = delete;
    ~Registration();

    explicit operator bool() const { return bus != nullptr; }

private:
    PortBus* bus = nullptr;
    uint8_t slot = 0;
};
