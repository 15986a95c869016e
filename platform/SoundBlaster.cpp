#include "platform/SoundBlaster.h"

#include <limits>

SoundBlasterDsp::SoundBlasterDsp(PortBus& bus, uint16_t base, HostLink& link, EmulatedClock& clock)
    : link(link), clock(clock), registration(bus.attach(*this, base, portCount)) {}

uint8_t SoundBlasterDsp::readPort(uint16_t offset) {
    // The data port first, in one test: it is read at every sample (a switch went through a
    // table of jumps).
    if (offset == ReadData) {
        registers.dataWaiting = false;
        return registers.data;
    }
    if (offset == WriteCommand) return 0x7F; // bit 7 clear: ready for a command
    if (offset == ReadStatus) return registers.dataWaiting ? 0xFF : 0x7F;
    return 0xFF;
}

void SoundBlasterDsp::writePort(uint16_t offset, uint8_t value) {
    // The command port first: the program writes the conversion's command at every sample.
    if (offset == WriteCommand) {
        if (value == DirectAdc8) {
            double seconds = std::numeric_limits<double>::quiet_NaN();
            if (link.moments == ConversionMoments::Used)
                seconds = clock.startConversion();
            else
                clock.startUntimedConversion();
            registers.data = link.host->convert(clock.samples(), seconds);
            registers.dataWaiting = true;
        }
    } else if (offset == Reset) {
        // The DSP resets on a 1 then 0 and answers with 0xAA at the read-data port.
        if (value & 1) {
            registers.resetHeld = true;
        } else if (registers.resetHeld) {
            registers = {};
            registers.data = resetAcknowledge;
            registers.dataWaiting = true;
        }
    }
}
