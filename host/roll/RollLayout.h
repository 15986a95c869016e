#pragma once

#include "host/roll/RollClock.h"
#include "host/roll/RollFacts.h"
#include "host/roll/RollStore.h"

#include <cstdint>
#include <string>
#include <vector>

// How the roll is laid out for people: rows of a fixed duration from the start of the run, each
// `width` dots wide with time running linearly along it, and what happened in each row.

// The rows the roll fills at `rowSeconds` a row; none for an empty roll.
uint64_t rollRowCount(const RollFacts& facts, double rowSeconds);

// A row's paper, `width` dots by 73, 1 for ink, each dot row packed eight dots a byte with the
// leftmost in the top bit. A dot that several columns fall on keeps the ink of all of them (the
// row's envelope); a dot that none falls on shows the paper of the column before it. Dots past
// the end of the paper are marked in `paperEnd` (the first dot without paper).
struct RowImage {
    int width = 0;
    std::vector<uint8_t> bits; // rollRows rows of (width + 7) / 8 bytes
    int paperEnd = 0;
    int paperBegin = 0;   // the first dot with paper: after 0 only where the roll begins in it
    uint64_t columns = 0; // roll columns in the row
    int mostPerDot = 0;   // the most columns that fell on one dot
    bool ink(int x, int row) const {
        return (bits[size_t(row) * stride() + size_t(x / 8)] >> (7 - x % 8)) & 1;
    }
    size_t stride() const { return size_t((width + 7) / 8); }
};

// False when the store cannot be read.
bool layOutRow(const RollStore& store, const RollFacts& facts, uint64_t row, double rowSeconds,
               int width, RowImage& image);
// The same for a row that starts at `start` seconds from the start of the run (before it, for
// a day's page whose day began before the run).
bool layOutRowFrom(const RollStore& store, const RollFacts& facts, double start, double rowSeconds,
                   int width, RowImage& image);

// Something drawn across a row with its text.
struct RowEvent {
    enum class Kind : uint8_t { Mark, PaperSpeed, Rate };
    Kind kind;
    double seconds; // from the start of the run
    std::string text;
    friend bool operator==(const RowEvent&, const RowEvent&) = default;
};

// The events from `from` to before `to`, in time order: marks (their text and wall-clock time,
// RollClock's), the paper-speed changes (each redraw of the panel) and the rate's changes.
std::vector<RowEvent> eventsBetween(const RollFacts& facts, double from, double to);
// The same with the marks' times read on `clock`, whose start is `clockStart` seconds from the
// start of the run (a day's page's midnight).
std::vector<RowEvent> eventsBetween(const RollFacts& facts, double from, double to,
                                    const RollClock& clock, double clockStart);

// "slow paper" or "fast paper" for a step.
std::string paperSpeedText(int step);
// Time since the start as H:MM:SS, with tenths where the time is not whole: "+0:01:00".
std::string elapsedText(double seconds);
// The wall clock at `seconds` after the start, in the start's own UTC offset ("15:04:05"; with
// the date "2026-12-23 15:04:05 +01:00"); empty when the start is not known.
std::string wallClockText(const RollFacts& facts, double seconds, bool withDate);
