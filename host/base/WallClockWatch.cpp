/*
 * Compares how far the two clocks moved since the previous reading and returns the readings worth
 * keeping, remembering the latest so that it can still be kept later.
 */
#include "host/base/WallClockWatch.h"

#include <cmath>

std::vector<TimeAnchor> WallClockWatch::read(uint64_t sample, double monotonic, double utc) {
    std::vector<TimeAnchor> kept;
    // Returning here leaves a noted change of pace pending for the next later sample.
    if (last && sample <= last->sample) return kept; // a sample has one time
    const bool stepped =
        changed ||
        (last && std::fabs((utc - last->utc) - (monotonic - last->monotonic)) > stepSeconds);
    changed = false;
    // Skipped if already kept, so no anchor is returned twice.
    if (stepped && last && !lastKept) kept.push_back({last->sample, last->utc});
    const bool due = !last || stepped || monotonic - keptAt >= anchorEverySeconds;
    if (due) {
        kept.push_back({sample, utc});
        keptAt = monotonic;
    }
    last = Reading{sample, monotonic, utc};
    lastKept = due;
    return kept;
}

std::optional<TimeAnchor> WallClockWatch::unkept() const {
    if (!last || lastKept) return std::nullopt;
    return TimeAnchor{last->sample, last->utc};
}
