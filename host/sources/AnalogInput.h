#pragma once

#include "host/base/Pass.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

// What an input brings for a pass beside its sample: marks and changes of rate, in the order
// they were made.
struct InputEvents {
    std::vector<std::string> marks;
    std::vector<double> rates; // samples a second from the next sample on
};

// What feeds the sound card's analogue input. Each conversion asks for the level at one moment,
// as the card's 8-bit ADC would read it: unsigned, 128 is the zero level.
class AnalogInput {
public:
    virtual ~AnalogInput() = default;
    virtual uint8_t convert(double seconds) = 0;
    // The conversion of pass `pass` at `seconds`. Most inputs hear only the moment; a sample log
    // played back gives its samples one a pass, whatever the rate.
    virtual uint8_t convertNumbered(Pass, double seconds) { return convert(seconds); }
    // For an input whose levels follow one another whatever the pass and the moment (noise, a
    // constant, a raw file): the levels of the next conversions into `levels`, as many as it has
    // at hand without waiting for more, and at least one; the host then takes them a block at a
    // time. 0, always, from an input that has no such sequence: it is asked at each conversion.
    virtual size_t nextLevels(std::span<uint8_t>) { return 0; }
    // Whether the level depends on the moment asked about: when it does not (noise, a constant,
    // a file read a byte a conversion), a run timed by the wall clock need not read it for each.
    virtual bool hearsTime() const { return true; }
    // Whether it brings marks and changes of rate with its samples (a station published on a
    // broker): then it is asked at every pass, after its conversion, what is due there.
    virtual bool bringsEvents() const { return false; }
    virtual void eventsDue(Pass, InputEvents&) {}
    // Asked with eventsDue: whether the run is to wait before pass `next`, whose sample has not
    // come yet (see LateSamples.h); `keyTyped`: a key waits for the module.
    virtual bool waitsBefore(Pass /*next*/, bool /*keyTyped*/) { return false; }
};
