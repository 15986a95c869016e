#pragma once

#include <array>
#include <cstdint>
#include <functional>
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

    uint8_t readByte(uint16_t port);
    void writeByte(uint16_t port, uint8_t value);

    // Maps `count` ports from `first` to the device for as long as the registration lives.
    // Returns an empty registration when a port of the range is already taken.
    Registration attach(PortDevice& device, uint16_t first, uint32_t count);

    uint64_t writes() const { return writeCount; }
    // Called instead of the write that would make `writes()` exceed `limit`; the handler is
    // expected not to return (the host halts the machine there).
    void onWriteLimit(uint64_t limit, std::function<void()> handler);

private:
    struct Mapping {
        PortDevice* device = nullptr;
        uint16_t first = 0;
    };
    static constexpr uint8_t unmapped = 0;

    void detach(uint8_t slot);

    std::array<uint8_t, 65536> slotOfPort{};
    std::vector<Mapping> mappings;
    uint64_t writeCount = 0;
    uint64_t writeLimit = UINT64_MAX;
    std::function<void()> writeLimitHandler;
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
