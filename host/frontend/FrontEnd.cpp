/*
 * Spends a headless wait asleep and appends no events.
 */
#include "host/frontend/FrontEnd.h"

#include "host/base/MonotonicClock.h"

void HeadlessFrontEnd::waitEvents(double seconds, std::vector<FrontEndEvent>&) {
    sleepSeconds(seconds);
}
