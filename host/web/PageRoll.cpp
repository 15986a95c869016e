/*
 * Cuts the roll into numbered parts of at most rollPartColumns columns and words the texts and
 * file names that go with them. Parts are counted from the roll's very first column, so a part
 * keeps its number when older paper is given up.
 */
#include "host/web/PageRoll.h"

#include "host/base/LogMetadata.h"
#include "host/roll/RollLayout.h"

#include <algorithm>
#include <cstdio>

std::vector<RollPart> rollParts(uint64_t columns, uint64_t firstKept) {
    std::vector<RollPart> parts;
    if (firstKept >= columns) return parts;
    // Rounds down to a part's start. Were a part 100 columns, 250 columns kept from 130 would give
    // part 2 with 70 columns from 130, and part 3 with 50 from 200.
    for (uint64_t start = firstKept / rollPartColumns * rollPartColumns; start < columns;
         start += rollPartColumns) {
        const uint64_t first = std::max(start, firstKept);
        const uint64_t end = std::min(start + rollPartColumns, columns);
        parts.push_back({start / rollPartColumns + 1, first, end - first});
    }
    return parts;
}

std::optional<RollPart> rollPart(uint64_t number, uint64_t columns, uint64_t firstKept) {
    if (firstKept >= columns) return std::nullopt;
    // Counted from the last column, so that a roll filling its parts exactly gets no empty one
    // after them.
    const uint64_t newest = (columns - 1) / rollPartColumns + 1;
    const uint64_t oldest = firstKept / rollPartColumns + 1;
    // Number 0 asks for the newest part; replaced before the range test and the subtraction below,
    // which would wrap on 0.
    if (number == 0) number = newest;
    if (number < oldest || number > newest) return std::nullopt;
    const uint64_t start = (number - 1) * rollPartColumns;
    const uint64_t first = std::max(start, firstKept);
    return RollPart{number, first, std::min(start + rollPartColumns, columns) - first};
}

std::string rollSummary(const RollFacts& facts, uint64_t firstKept) {
    if (facts.columns == 0) return "Roll: no paper has left the writing strip yet.";
    if (firstKept >= facts.columns) return "Roll: none of its paper is kept.";
    std::string text = "Roll: " + std::to_string(facts.columns) + " columns";
    if (firstKept > 0)
        text += ", of which the page keeps the newest " +
                std::to_string(facts.columns - firstKept) +
                " (it gives up older paper to bound its memory)";
    // Times run from the first kept column to the last, columns - 1; the returns above make sure
    // both exist.
    text += ": " + elapsedText(paperSeconds(facts, firstKept)) + " to " +
            elapsedText(paperSeconds(facts, facts.columns - 1));
    if (firstKept == 0 && facts.columns <= rollPartColumns)
        return text + "; Download roll saves all of it.";
    return text + ", in parts of " + std::to_string(rollPartColumns) +
           " columns (the widest image common readers open); Download roll saves the part chosen.";
}

std::string rollPartLabel(const RollFacts& facts, const RollPart& part, bool newest) {
    std::string text = "part " + std::to_string(part.number) + (newest ? ", the newest: " : ": ");
    // An empty part has no last column: first + count - 1 would fall before its start.
    if (part.count == 0) return text + "no paper";
    return text + elapsedText(paperSeconds(facts, part.first)) + " to " +
           elapsedText(paperSeconds(facts, part.first + part.count - 1));
}

std::string runFileName(const std::string& kind, const std::string& start,
                        const std::string& suffix) {
    // A start that does not parse gives a name without a stamp.
    if (!parseIsoTime(start)) return "chartrec-" + kind + suffix;
    // 2026-12-23T15:04:05+01:00: the date's and the time's digits, as the run's clock read.
    std::string stamp;
    // The first 19 characters end at the seconds, leaving the offset out: the example becomes
    // 20261223-150405.
    for (size_t i = 0; i < 19; ++i)
        if (start[i] >= '0' && start[i] <= '9')
            stamp += start[i];
        else if (start[i] == 'T')
            stamp += '-';
    return "chartrec-" + kind + "-" + stamp + suffix;
}

std::string rollPartFileName(const std::string& start, uint64_t number) {
    // Room for the longest 64-bit number, 20 digits, with its dash, ending and NUL. Part 7 gives
    // "-007.png".
    char suffix[32];
    std::snprintf(suffix, sizeof suffix, "-%03llu.png", static_cast<unsigned long long>(number));
    return runFileName("roll", start, suffix);
}
