/*
 * Puts arrival first: a sample that has come is taken even when a key waits.
 */
#include "host/sources/LateSamples.h"

LateSampleStep lateSampleStep(const LateSampleFacts& facts) {
    if (facts.come) return LateSampleStep::Take;
    if (facts.silent || facts.keyTyped || facts.waitedSeconds >= longestSampleWait)
        return LateSampleStep::GoOnSilent;
    return LateSampleStep::Wait;
}
