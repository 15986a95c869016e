#include "input/Sampler.h"

#include "app/ModuleError.h"
#include "app/Rounding.h"

#include <cmath>

uint16_t toPortNumber(float value) {
    const float rounded = roundHalfEven(value);
    if (rounded >= 0.0f && rounded <= 65535.0f) return uint16_t(rounded);
    if (rounded >= -32768.0f && rounded <= -1.0f) return uint16_t(65536 + int(rounded));
    throw ModuleError{ErrorCode::Overflow};
}

void takeSample(Module& module) {
    RecorderState& s = module.state;
    PortBus& ports = module.pc.ports;
    module.at = CodeAddress::SampleCommandPort;
    writePortByte(ports, toPortNumber(s.commandPort), directAdcCommand);
    module.at = CodeAddress::SampleReadPort;
    const uint8_t raw = readPortByte(ports, toPortNumber(s.readPort));
    // The product is not rounded on its own: both terms are exact in double precision, and only
    // the sum is rounded when it is stored.
    float value = float(double(raw) * double(s.gain) + double(s.offset));
    if (value > 255.0f) value = 255.0f;
    if (value < 0.0f) value = 0.0f;
    s.sample = value / 4.0f;
}
