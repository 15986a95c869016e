#include "host/sources/LoggedSamples.h"

#include "host/sources/Level.h"
#include "platform/MachineHost.h"

#include <cmath>

LoggedSamples::LoggedSamples(std::vector<uint8_t> logged, double rate, bool stop)
    : samples(std::move(logged)), samplesPerSecond(rate), stopAtEnd(stop) {}

uint8_t LoggedSamples::convert(double seconds) {
    // The sample playing at that moment; the small bias keeps n / rate x rate on sample n.
    return sampleAt(std::floor(seconds * samplesPerSecond + 1e-6));
}

uint8_t LoggedSamples::convertNumbered(Pass pass, double) {
    return sampleAt(double(pass.sampleIndex()));
}

uint8_t LoggedSamples::sampleAt(double index) {
    if (index >= 0 && index < double(samples.size())) return samples[size_t(index)];
    if (stopAtEnd) throw MachineHalt{0, {}};
    return zeroLevel;
}
