/*
 * Converts between the roll's columns, the pen's passes, sample indexes and seconds. A column is
 * first placed in its segment and advance (placeOf); from there passOfColumn gives the pass that
 * wrote it and paperSeconds its time. Times come from the run's anchors where it has them and
 * otherwise from the rate and its changes. The searches at the end invert these by bisection, so
 * they depend on column times and passes never going backwards. Segments and rate changes must be
 * in ascending order throughout.
 */
#include "host/roll/RollFacts.h"

#include <algorithm>

const RollSegment& segmentOf(const RollFacts& facts, uint64_t column) {
    // upper_bound finds the first segment that starts after `column`, so the one before it holds
    // the column. The first segment must start at or before `column`; with no such segment there
    // is nothing to step back to.
    const auto after =
        std::upper_bound(facts.segments.begin(), facts.segments.end(), column,
                         [](uint64_t c, const RollSegment& s) { return c < s.firstColumn; });
    return *(after - 1);
}

namespace {

// The advance that made the column and the column's place in it.
struct Place {
    Pass advancePass;
    uint64_t index; // 0 .. step - 1
    int step;
};

// For a segment from column 100 with step 4, column 110 has offset 10: two whole advances on, so
// ten passes after firstAdvance, and place 2 within that advance.
Place placeOf(const RollFacts& facts, uint64_t column) {
    const RollSegment& segment = segmentOf(facts, column);
    const uint64_t offset = column - segment.firstColumn;
    const auto step = uint64_t(segment.step);
    return {segment.firstAdvance + passesPerAdvance * (offset / step), offset % step, segment.step};
}

} // namespace

Pass passOfColumn(const RollFacts& facts, uint64_t column) {
    // An advance at pass 20 with place 1 gives 20 + 1 - 5 = 16. The min takes off no more than the
    // pass's own number, so an advance in the first passes does not go below zero.
    const Place place = placeOf(facts, column);
    // The column at 535 - step was written at 535 in the previous advance's pass.
    return place.advancePass + place.index - std::min(passesPerAdvance, place.advancePass.number());
}

double rateAtSample(const RollFacts& facts, double index) {
    const RunFacts& run = facts.run;
    if (!run.times.empty() && !facts.pacedPastAnchors)
        return run.times.meanRate().value_or(run.samplesPerSecond);
    double rate = facts.run.samplesPerSecond;
    // No early exit: the last change at or before `index` wins, which is the one in force only
    // while the changes are in order.
    for (const RateChange& change : facts.run.rateChanges)
        if (double(change.fromSample) <= index) rate = change.samplesPerSecond;
    return rate;
}

namespace {

// Emulated time: the rate and its changes.
double emulatedSeconds(const RunFacts& run, double index) {
    // Sums the stretches of constant rate. At 2/s changing to 5/s from sample 10, sample 20 is at
    // 10/2 + 10/5 = 7 seconds.
    double seconds = 0, from = 0, rate = run.samplesPerSecond;
    for (const RateChange& change : run.rateChanges) {
        const auto at = double(change.fromSample);
        if (at > index) break;
        seconds += (at - from) / rate;
        from = at;
        rate = change.samplesPerSecond;
    }
    return seconds + (index - from) / rate;
}

double emulatedSample(const RunFacts& run, double seconds) {
    // Walks the same stretches with `reached` as the seconds at `from`. With the rates 2/s and
    // then 5/s from sample 10, 7 seconds is 2 past the change at 5, so 10 + 2 * 5 = 20.
    double reached = 0, from = 0, rate = run.samplesPerSecond;
    for (const RateChange& change : run.rateChanges) {
        const double at = reached + (double(change.fromSample) - from) / rate;
        if (at > seconds) break;
        reached = at;
        from = double(change.fromSample);
        rate = change.samplesPerSecond;
    }
    return from + (seconds - reached) * rate;
}

} // namespace

double secondsAtSample(const RollFacts& facts, double index) {
    const RunFacts& run = facts.run;
    if (run.times.empty()) return emulatedSeconds(run, index);
    const TimeAnchor& last = run.times.list().back();
    // Only the emulated time since the last anchor is added, so the two rules meet at that anchor
    // without a jump. With the anchor at 50 seconds and 2/s in force, ten samples later is 55.
    if (facts.pacedPastAnchors && index > double(last.sample))
        return last.seconds + emulatedSeconds(run, index) -
               emulatedSeconds(run, double(last.sample));
    return run.times.secondsAt(index, run.samplesPerSecond);
}

double sampleAtSeconds(const RollFacts& facts, double seconds) {
    const RunFacts& run = facts.run;
    if (run.times.empty()) return emulatedSample(run, seconds);
    const TimeAnchor& last = run.times.list().back();
    // Must stay the mirror of secondsAtSample, with the same test at the last anchor, or the two
    // stop being inverses.
    if (facts.pacedPastAnchors && seconds > last.seconds)
        return emulatedSample(run,
                              emulatedSeconds(run, double(last.sample)) + seconds - last.seconds);
    return run.times.sampleAt(seconds, run.samplesPerSecond);
}

double paperSeconds(const RollFacts& facts, uint64_t column) {
    const Place place = placeOf(facts, column);
    // The advance's columns cover the five samples before its pass's.
    const auto advance = double(passesPerAdvance);
    // For an advance whose pass has sample index 100, step 2 puts its columns at 95 and 97.5, and
    // step 4 at 95, 96.25, 97.5 and 98.75.
    const double index = double(place.advancePass.sampleIndex()) - advance +
                         advance * double(place.index) / double(place.step);
    // The first advances can reach back before sample 0; their columns are held at time 0.
    return std::max(0.0, secondsAtSample(facts, index));
}

namespace {

// The first column for which `before` no longer holds; columns run in time, so it holds for a
// leading run of them.
template <typename Before> uint64_t firstColumnNotBefore(const RollFacts& facts, Before before) {
    // The answer stays within low to high, both included. `high` starts at the column count, which
    // is thus the result for an empty roll or when `before` holds for every column.
    uint64_t low = 0, high = facts.columns;
    while (low < high) {
        const uint64_t middle = low + (high - low) / 2;
        if (before(middle))
            low = middle + 1;
        else
            high = middle;
    }
    return low;
}

} // namespace

uint64_t firstColumnFrom(const RollFacts& facts, double seconds) {
    return firstColumnNotBefore(
        facts, [&](uint64_t column) { return paperSeconds(facts, column) < seconds; });
}

uint64_t firstColumnOfPass(const RollFacts& facts, Pass pass) {
    return firstColumnNotBefore(
        facts, [&](uint64_t column) { return passOfColumn(facts, column) < pass; });
}
