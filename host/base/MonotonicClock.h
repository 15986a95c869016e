#pragma once

#include <chrono>
#include <thread>
#if defined(__EMSCRIPTEN__)
#include <emscripten/emscripten.h>
#include <emscripten/html5.h>
#endif

// In the page, the browser's clocks are read directly: libc++'s steady_clock and system_clock go
// out through a JavaScript wrapper at every reading there (their noexcept guard, with
// JavaScript-based exceptions), a reading at every poll.

// Wall time for pacing, frames and titles: seconds on a clock that never jumps.
inline double monotonicSeconds() {
#if defined(__EMSCRIPTEN__)
    return emscripten_get_now() / 1000; // performance.now(), in milliseconds
#else
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
#endif
}

// The wall clock: UTC seconds since the epoch, as the system keeps it (NTP may step it).
inline double utcSeconds() {
#if defined(__EMSCRIPTEN__)
    return emscripten_date_now() / 1000; // Date.now(), in milliseconds
#else
    using namespace std::chrono;
    return duration<double>(system_clock::now().time_since_epoch()).count();
#endif
}

inline void sleepSeconds(double seconds) {
    if (seconds > 0) std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
}
