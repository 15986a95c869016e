#pragma once

#include "host/roll/PageDrawing.h"
#include "host/roll/RollFacts.h"
#include "host/roll/RollStore.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

// Rows on a page.
inline constexpr int rollRowsPerPage = 8;

// A mark as the index at the end of the pages lists it.
struct IndexEntry {
    std::array<std::string, 5> fields; // number, wall clock with date and offset, time since
                                       // the start, its page, its text
};

// The pages of a roll: its rows, eight to a page, and after them, where a mark is not shown
// whole on its row (shortened, or counted among others), an index of every mark in full.
struct RollPlan {
    double rowSeconds = 60;
    uint64_t rows = 0;
    std::vector<IndexEntry> index;
    std::array<double, 5> fieldWidths{}; // the widest of each field in the index
    int indexColumns = 1;                // entries side by side on an index page

    uint64_t rowPages() const { return (rows + rollRowsPerPage - 1) / rollRowsPerPage; }
    uint64_t indexPages() const;
    uint64_t pages() const { return rowPages() + indexPages(); }
};

RollPlan planRoll(const RollFacts& facts, double rowSeconds, const TextWidth& width);

// Lays out page `page` (from 0): its header, and its rows or index entries, and its footer.
// False when the roll cannot be read.
bool drawRollPage(PageDrawing& drawing, const RollStore& store, const RollFacts& facts,
                  const RollPlan& plan, uint64_t page, const TextWidth& width);
