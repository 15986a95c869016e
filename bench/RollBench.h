#pragma once

#include <vector>

// The recorder's own host with the roll over the same without (the rate with it over the rate
// without), headless and unpaced as chartrec runs it, as `rounds` pairs of runs of
// bench::samplesPerRun samples taken one right after the other, each first in turn, so that a
// machine speeding up or slowing down favours neither: the two benchmarks alone are taken far
// apart, and the machine's speed swings by half meanwhile. 0 for a pair that failed.
std::vector<double> rollPairs(int rounds);
