#pragma once

#include "host/base/TimeAnchors.h"

#include <cstdint>
#include <optional>
#include <vector>

// Picks the readings of the wall clock that a log keeps as UTC anchors: the first, one a minute
// after the last kept, and both sides of a step, the wall clock having moved against the
// monotonic clock by more than `stepSeconds` between two readings (NTP stepping it, or slewing it
// hard). Between two anchors a sample's time is on the line between them, so that a clock that
// drifts evenly is told within the drift of a minute, and one that steps within a reading's gap.
class WallClockWatch {
public:
    static constexpr double anchorEverySeconds = 60;
    static constexpr double stepSeconds = 0.005;

    // The wall clock read after sample `sample`: `monotonic` and `utc` seconds. The anchors to
    // keep for it, in sample order (none, the reading, or the one before and the reading).
    std::vector<TimeAnchor> read(uint64_t sample, double monotonic, double utc);
    // The pace changed (a change of rate): the readings on both sides of it are kept, so that
    // the line between anchors never spans two paces.
    void paceChanged() { changed = true; }
    // The last reading not yet kept, to keep at the end of a run.
    std::optional<TimeAnchor> unkept() const;

private:
    struct Reading {
        uint64_t sample;
        double monotonic, utc;
    };
    std::optional<Reading> last;
    double keptAt = 0; // monotonic seconds of the last anchor
    bool lastKept = false;
    bool changed = false;
};
