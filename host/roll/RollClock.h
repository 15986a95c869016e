#pragma once

#include "host/base/LogMetadata.h"

#include <optional>
#include <string>

// A moment of the roll by the wall clock, each part as the pages write it.
struct ClockReading {
    std::string date;   // 2026-03-29
    std::string time;   // 03:00:00, or with the decimals asked: 03:00:00.5
    std::string offset; // +02:00
};

// The roll's wall clock: its run's start, and the rules for the times after it. Those are the
// local time zone's (TZ, as the C library reads it) where they give the start its own UTC
// offset, so that a run through a change to summer time reads as the clocks did; a start made in
// another zone keeps its own offset throughout, the only rule known for it.
class RollClock {
public:
    // Whose rules the times after the start follow: the local zone's where it gives the start
    // its offset (Local), or the start's own offset throughout (Fixed: a UTC day's page).
    enum class Rules : bool { Local, Fixed };

    // `start` as the run's facts hold it; an empty or unreadable one is a clock not known.
    explicit RollClock(const std::string& start, Rules rules = Rules::Local);

    bool known() const { return start.has_value(); }
    // The wall clock `seconds` after the start (none before it), to `decimals` places of a
    // second (0 to 3); nothing when the start is not known.
    std::optional<ClockReading> at(double seconds, int decimals = 0) const;

private:
    std::optional<IsoMoment> start;
    bool localRules = false;
};

// Time since the start as H:MM:SS with `decimals` places of a second (0 to 3): "+0:01:30.25".
std::string elapsedText(double seconds, int decimals);
// The places of a second that multiples of `seconds` need to be written exactly, up to 3:
// 1 for 1.5, 0 for 60.
int decimalsOf(double seconds);
