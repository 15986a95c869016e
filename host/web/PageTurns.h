#pragma once

#include <limits>

// When a poll for events gives the browser its turn. The run gives the page its turn each time
// the host takes events (every few milliseconds) and whenever it waits (between paced samples),
// and each turn unwinds the run's stack and winds it back. Nothing of the page's runs while the
// run does, so a poll right after a wait would find nothing the wait did not: a poll takes a
// turn only once `pollPeriod` has gone by since the last wait ended. Unpaced, the run never
// waits and every poll takes its turn.
class PageTurns {
public:
    static constexpr double pollPeriod = 0.004; // seconds: as often as the host takes events

    bool pollTakesTurn(double now) const { return !(now - lastWaitEnded < pollPeriod); }
    void waitEnded(double now) { lastWaitEnded = now; }

private:
    double lastWaitEnded = -std::numeric_limits<double>::infinity();
};
