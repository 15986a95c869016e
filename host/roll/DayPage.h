#pragma once

#include "host/roll/PageDrawing.h"
#include "host/roll/RollFacts.h"
#include "host/roll/RollStore.h"

#include <cstdint>
#include <optional>
#include <string>

// A day's page, as a drum recorder's sheet: the day of UTC from its midnight to the next in rows
// of `rowSeconds` (an hour: 24 rows), on one page as wide as the roll's and as tall as its rows
// take, each row labelled with its start by the UTC clock and ticked by it. Where the page is
// drawn while the day goes on, a line across its row and the words "updated HH:MM" mark the
// newest paper it holds. Days are UTC's so that every day has the same rows, whatever the local
// zone and its summer time, as the field's drum records and the record's folders are dated.
struct DayPageMoment {
    int64_t midnight;                // the day's start, seconds since the epoch
    double rowSeconds;               // a whole number of them make the day
    std::optional<double> updatedAt; // the newest paper, seconds since the epoch; none: closed
};

inline constexpr int64_t daySeconds = 86400;

// The midnight (UTC) that begins the day of `epochSeconds`.
int64_t utcMidnightOf(double epochSeconds);
// "2026-12-25": the day's date, as its files are named.
std::string utcDateOf(int64_t midnight);

double dayPageHeight(double rowSeconds);

// The newest paper's time by the wall clock, seconds since the epoch; nothing when the roll is
// empty or its start not known.
std::optional<double> newestPaperTime(const RollFacts& facts);

// Lays out the day's page; false when the roll cannot be read.
bool drawDayPage(PageDrawing& drawing, const RollStore& store, const RollFacts& facts,
                 const DayPageMoment& moment, const TextWidth& width);
