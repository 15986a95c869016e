#include "input/Sampler.h"

#include "common/ModuleError.h"
#include "common/Rounding.h"

uint16_t toPortNumber(float value) {
    const float rounded = roundHalfEven(value);
    if (rounded >= 0.0f && rounded <= 65535.0f) return uint16_t(rounded);
    if (rounded >= -32768.0f && rounded <= -1.0f) return uint16_t(65536 + int(rounded));
    throw ModuleError{ErrorCode::Overflow};
}

void takeSample(Module& module) {
    RecorderState& s = module.state;
    PortBus& ports = module.machine.ports;
    module.at = CodeAddress::SampleCommandPort;
    ports.writePortByte(toPortNumber(s.commandPort), directAdcCommand);
    module.at = CodeAddress::SampleReadPort;
    const uint8_t raw = ports.readPortByte(toPortNumber(s.readPort));
    s.sample = sampleOfValue(scaledValue(raw, s.gain, s.offset));
}
