#pragma once

#include "display/ChartBand.h"
#include "host/base/Pass.h"
#include "host/base/RunFacts.h"

#include <cstdint>
#include <string>
#include <vector>

// The pen moves a column a pass from its home to its last column, and the paper advances as it
// leaves that: every five passes.
inline constexpr uint64_t passesPerAdvance = uint64_t(band::lastPenColumn - band::penHome) + 1;

// A run of advances of the same step, five passes apart: the roll between two redraws of the
// panel (a paper-speed key), or from the start.
struct RollSegment {
    uint64_t firstColumn; // the roll column its first advance added first
    Pass firstAdvance;    // the pass of its first advance
    int step;             // columns per advance: 2 slow, 4 fast
    friend bool operator==(const RollSegment&, const RollSegment&) = default;
};

// Where the pen's bar ends for a steady input level, as the run's input range draws it.
struct ScaleLevel {
    double level; // in full scale, -1 to 1, as the inputs take it (dc:0.5)
    int row;      // the roll row (0 at the top) of the bar's end
    bool drawn;   // within what the range draws; false: held at the band's edge beyond it
    friend bool operator==(const ScaleLevel&, const ScaleLevel&) = default;
};

// What the host knows of a roll besides its pixels: its run's facts (the rate and its changes
// for times, the marks, the start), and beside them which advance made each column and the
// input range.
struct RollFacts {
    RunFacts run;
    // The time anchors time a paced run (the wall clock's readings): past the last, its samples
    // follow at the rate in force, as the pace takes them; false: at the mean rate the anchors
    // measure, as a run that goes as fast as it can.
    bool pacedPastAnchors = false;
    uint64_t columns = 0;
    std::vector<RollSegment> segments;
    std::string range;             // the input range, as the page says it
    std::vector<ScaleLevel> scale; // levels -1 to 1 a twentieth apart; empty when not known
};

// The segment that holds `column`; the facts must hold it.
const RollSegment& segmentOf(const RollFacts& facts, uint64_t column);
// The pass whose pen wrote the column (its advance's pass less five, plus its place in the
// advance); the first column after a redraw is the slot's, and carries the redraw's pass.
Pass passOfColumn(const RollFacts& facts, uint64_t column);
// The rate in force for sample `index` (from 0); for a run timed by the wall clock as fast as it
// went, the mean measured.
double rateAtSample(const RollFacts& facts, double index);
// Seconds since the start at sample `index` (from 0; fractions between samples): the wall-clock
// times of the run's time anchors where it has them (past the last as pacedPastAnchors says),
// else emulated time over the rate's changes.
double secondsAtSample(const RollFacts& facts, double index);
// The sample index (from 0, with fractions) at `seconds`: the inverse of the above.
double sampleAtSeconds(const RollFacts& facts, double seconds);
// The column's place in time as the paper shows it: an advance's columns spread evenly over
// its five samples. Never before 0.
double paperSeconds(const RollFacts& facts, uint64_t column);
// The first column whose paper time is at `seconds` or later (`facts.columns` when none).
uint64_t firstColumnFrom(const RollFacts& facts, double seconds);
// The first column whose pass is `pass` or later.
uint64_t firstColumnOfPass(const RollFacts& facts, Pass pass);
