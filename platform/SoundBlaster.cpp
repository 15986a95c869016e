#include "platform/SoundBlaster.h"

SoundBlasterDsp::SoundBlasterDsp(PortBus& bus, uint16_t base, AnalogInput& input,
                                 EmulatedClock& clock)
    : input(input), clock(clock), registration(bus.attach(*this, base, portCount)) {}

uint8_t SoundBlasterDsp::readPort(uint16_t offset) {
    switch (offset) {
    case ReadData: io.dataWaiting = false; return io.data;
    case WriteCommand: return 0x7F; // bit 7 clear: ready for a command
    case ReadStatus: return io.dataWaiting ? 0xFF : 0x7F;
    default: return 0xFF;
    }
}

void SoundBlasterDsp::writePort(uint16_t offset, uint8_t value) {
    switch (offset) {
    case Reset:
        // The DSP resets on a 1 then 0 and answers with 0xAA at the read-data port.
        if (value & 1) {
            io.resetHeld = true;
        } else if (io.resetHeld) {
            io = {};
            io.data = resetAcknowledge;
            io.dataWaiting = true;
        }
        return;
    case WriteCommand:
        if (value == DirectAdc8) {
            io.data = input.convert(clock.takeConversionTime());
            io.dataWaiting = true;
        }
        return;
    default: return;
    }
}
