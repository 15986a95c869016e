#pragma once

#include "host/base/TimeAnchors.h"

#include <algorithm>
#include <cstdint>
#include <functional>
#include <limits>
#include <optional>
#include <utility>

// When the conversions of a run timed by the wall clock are heard, with the clock read at the
// polls rather than at every conversion (a reading is tens of nanoseconds under a hypervisor and
// far more in a page). The samples after a reading are spread at the pace measured between it
// and the reading before; until two readings have measured one, every conversion reads the
// clock. The times heard never go backwards.
class HeardTimes {
public:
    explicit HeardTimes(std::function<double()> clock) : clock(std::move(clock)) {}

    // The clock read at a poll: sample `sample` was taken at `seconds`, and the samples from the
    // last reading to it at an even pace.
    void measured(uint64_t sample, double seconds) {
        if (origin && sample > origin->sample)
            pace = (seconds - origin->seconds) / double(sample - origin->sample);
        origin = TimeAnchor{sample, seconds};
    }
    // Sampling goes on from sample `sample` at `seconds`, after a wait that measures no pace.
    void resumed(uint64_t sample, double seconds) { origin = TimeAnchor{sample, seconds}; }

    // The moment sample `sample` is heard at, in the clock's seconds.
    double at(uint64_t sample) {
        const double seconds = pace && origin && sample >= origin->sample
                                   ? origin->seconds + double(sample - origin->sample) * *pace
                                   : clock();
        latest = std::max(latest, seconds);
        return latest;
    }

private:
    std::function<double()> clock;
    std::optional<TimeAnchor> origin;
    std::optional<double> pace; // seconds a sample
    double latest = -std::numeric_limits<double>::infinity();
};
