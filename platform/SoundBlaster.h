#pragma once

#include "platform/EmulatedClock.h"
#include "platform/MachineHost.h"
#include "platform/PortBus.h"

#include <cstdint>

// The DSP of a Sound Blaster-compatible card, as far as programmed I/O reaches it: reset, the
// status ports and the direct-mode 8-bit ADC command. Its analogue input is the host's.
class SoundBlasterDsp final : public PortDevice {
public:
    static constexpr uint16_t defaultBase = 0x220;
    static constexpr uint16_t portCount = 16;

    SoundBlasterDsp(PortBus& bus, uint16_t base, HostLink& link, EmulatedClock& clock);

    bool attached() const { return static_cast<bool>(registration); }

    uint8_t readPort(uint16_t offset) override;
    void writePort(uint16_t offset, uint8_t value) override;

private:
    // Register offsets from the card's base port.
    enum Register : uint16_t {
        Reset = 0x06,
        ReadData = 0x0A,
        WriteCommand = 0x0C, // read: write-buffer status
        ReadStatus = 0x0E,   // read: bit 7 set while data waits
    };
    enum Command : uint8_t {
        DirectAdc8 = 0x20,
    };
    static constexpr uint8_t resetAcknowledge = 0xAA;

    struct Registers {
        uint8_t data = 0;
        bool dataWaiting = false;
        bool resetHeld = false;
    };

    HostLink& link;
    EmulatedClock& clock;
    Registers registers;
    PortBus::Registration registration;
};
