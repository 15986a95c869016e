/*
 * Takes one reading of the card: writes the conversion command to one port, reads the byte from
 * another and stores it scaled in the module's state.
 */
#include "input/Sampler.h"

#include "common/ModuleError.h"
#include "common/Rounding.h"

uint16_t toPortNumber(float value) {
    // INT32_MIN, for what does not round to an int, lies outside both ranges.
    const int32_t rounded = roundedOrLowest(value);
    if (rounded >= 0 && rounded <= 65535) return uint16_t(rounded);
    if (rounded >= -32768 && rounded <= -1) return uint16_t(65536 + rounded);
    throw ModuleError{ErrorCode::Overflow};
}

void takeSample(Module& module) {
    RecorderState& s = module.state;
    PortBus& ports = module.machine.ports;
    // Set before the port number is converted, so an Overflow thrown there finds the module at
    // this step.
    module.at = CodeAddress::SampleCommandPort;
    ports.writePortByte(toPortNumber(s.commandPort), directAdcCommand);
    module.at = CodeAddress::SampleReadPort;
    const uint8_t raw = ports.readPortByte(toPortNumber(s.readPort));
    s.sample = sampleOfValue(scaledValue(raw, s.gain, s.offset));
}
