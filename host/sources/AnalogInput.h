#pragma once

#include "host/base/Pass.h"

#include <cstdint>

// What feeds the sound card's analogue input. Each conversion asks for the level at one moment,
// as the card's 8-bit ADC would read it: unsigned, 128 is the zero level.
class AnalogInput {
public:
    virtual ~AnalogInput() = default;
    virtual uint8_t convert(double seconds) = 0;
    // The conversion of pass `pass` at `seconds`. Most inputs hear only the moment; a sample log
    // played back gives its samples one a pass, whatever the rate.
    virtual uint8_t convertNumbered(Pass, double seconds) { return convert(seconds); }
    // Whether the level depends on the moment asked about: when it does not (noise, a constant,
    // a file read a byte a conversion), a run timed by the wall clock need not read it for each.
    virtual bool hearsTime() const { return true; }
};
