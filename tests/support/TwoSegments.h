#pragma once

#include "host/roll/RollFacts.h"

// Slow paper from pass 5, a redraw for fast paper whose first advance is pass 33.
inline RollFacts twoSegments() {
    RollFacts facts;
    facts.columns = 20;
    facts.segments = {{0, Pass::numbered(5), 2}, {8, Pass::numbered(33), 4}};
    return facts;
}
