#pragma once

#include <chrono>
#include <thread>

// Wall time for pacing, frames and titles: seconds on a clock that never jumps.
inline double monotonicSeconds() {
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

// The wall clock: UTC seconds since the epoch, as the system keeps it (NTP may step it).
inline double utcSeconds() {
    using namespace std::chrono;
    return duration<double>(system_clock::now().time_since_epoch()).count();
}

inline void sleepSeconds(double seconds) {
    if (seconds > 0) std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
}
