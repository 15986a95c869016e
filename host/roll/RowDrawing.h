#pragma once

#include "host/roll/PageDrawing.h"
#include "host/roll/RollClock.h"
#include "host/roll/RollFacts.h"
#include "host/roll/RollStore.h"
#include "host/roll/RowLabels.h"

#include <cstdint>
#include <string>
#include <vector>

// A level of the input on the rows' scale: the roll row its ink ends on, and its label (none
// for the zero line of a scale labelled at its ends only).
struct ScaleTick {
    int row;
    std::string text;
    friend bool operator==(const ScaleTick&, const ScaleTick&) = default;
};

// The levels the scale gives: the finest steps of a tenth, a fifth, a quarter, a half or the
// whole of full scale whose labels stand clear of each other, within what the range draws.
std::vector<ScaleTick> scaleTicks(const std::vector<ScaleLevel>& scale);

// A step between time ticks that gives a row about six of them.
double rowTickStep(double rowSeconds);

// A row's events where they stand along it, and their labels: from `events`, the row's own
// (eventsBetween its start and its end).
struct RowEvents {
    std::vector<EventAlong> along;
    RowLabelling labelling;
};
RowEvents rowEvents(std::vector<RowEvent> events, double rowStart, double rowSeconds,
                    const TextWidth& width);

// What every row of a document is drawn with. The roll's rows run from the start of the run,
// each labelled by the clock and since the start; a day's page's from its midnight (`origin`
// seconds from the start of the run, before it where the run began later), labelled and ticked
// by its clock alone, which starts at that midnight.
struct RowSetting {
    const RollFacts& facts;
    double rowSeconds;
    RollClock clock;
    std::vector<ScaleTick> scale;
    double origin = 0;
    bool clockFromOrigin = false;

    double rowStart(uint64_t row) const { return origin + double(row) * rowSeconds; }
    // Where the clock reads a moment `seconds` from the start of the run.
    double clockStart() const { return clockFromOrigin ? origin : 0; }
    double onClock(double seconds) const { return seconds - clockStart(); }
};

// Draws roll row `row` in place `slot` (0 to 7) of a page: its start by the wall clock (with the
// date and UTC offset where the page begins and where either changed since the row before) and
// since the start, its paper over the scale, its time ticks, and its events with their labels.
// False when the roll cannot be read.
bool drawRow(PageSketch& sketch, const RollStore& store, const RowSetting& setting, uint64_t row,
             int slot);
