/*
 * Times each sample from a common start, so that short delays are caught up and not added on.
 */
#include "host/Pacer.h"

#include "host/base/MonotonicClock.h"

Pacer::Pacer(double rate, Clock clockSource)
    : samplesPerSecond(rate), clock(std::move(clockSource)), startTime(clock()) {}

Pacer::Pacer(double rate) : Pacer(rate, monotonicSeconds) {}

double Pacer::delayBefore(uint64_t sample) {
    // At 1,000 a second from 5.0 s, sample 20 is due at 5.020. The subtraction is unsigned, so
    // sample must not lie before startSample.
    const double due = startTime + double(sample - startSample) / samplesPerSecond;
    const double now = clock();
    if (now < due) return due - now;
    if (now - due > maxBacklogSeconds) restart(sample);
    return 0;
}

void Pacer::restart(uint64_t sample) {
    startTime = clock();
    startSample = sample;
}

void Pacer::setRate(double rate, uint64_t sample) {
    samplesPerSecond = rate;
    // Without this, samples already taken would be timed at the new rate.
    restart(sample);
}
