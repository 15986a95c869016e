#include "host/Pacer.h"

#include <chrono>
#include <thread>

namespace {

double monotonicSeconds() {
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

void sleepSeconds(double seconds) {
    std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
}

} // namespace

Pacer::Pacer(double rate, Clock clockSource, Sleep sleeper)
    : samplesPerSecond(rate), clock(std::move(clockSource)), sleep(std::move(sleeper)),
      startTime(clock()) {}

Pacer::Pacer(double rate) : Pacer(rate, monotonicSeconds, sleepSeconds) {}

double Pacer::delayBefore(uint64_t sample) {
    const double due = startTime + double(sample - startSample) / samplesPerSecond;
    const double now = clock();
    if (now < due) return due - now;
    if (now - due > maxBacklogSeconds) restart(sample);
    return 0;
}

void Pacer::pace(uint64_t sample) {
    if (const double delay = delayBefore(sample); delay > 0) sleep(delay);
}

void Pacer::restart(uint64_t sample) {
    startTime = clock();
    startSample = sample;
}

void Pacer::setRate(double rate, uint64_t sample) {
    samplesPerSecond = rate;
    restart(sample);
}
