#pragma once

#include <limits>

// When a poll for events gives the browser its turn. The run gives the page its turn when the
// host takes events (every few milliseconds) and whenever it waits (between paced samples), and
// each turn unwinds the run's stack and winds it back. Nothing of the page's runs while the run
// does, so a poll soon after a turn would find next to nothing: a poll takes a turn only once
// `turnPeriod` has gone by since the last turn ended, the last poll's or the last wait's. That is
// as often as the browser paints: unpaced, turns at every poll cost the run a tenth of its time.
class PageTurns {
public:
    static constexpr double turnPeriod = 0.016; // seconds: about a frame at 60 a second

    bool pollTakesTurn(double now) const { return !(now - lastTurnEnded < turnPeriod); }
    void turnEnded(double now) { lastTurnEnded = now; }

private:
    double lastTurnEnded = -std::numeric_limits<double>::infinity();
};
