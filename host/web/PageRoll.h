#pragma once

#include "host/roll/RollFacts.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// How the page offers the roll: as PNG downloads of the strip (one pixel column per roll column,
// 73 high, ink black and paper white), which the browser draws in a canvas and encodes. Image
// readers refuse wider images than a canvas can be (ImageMagick's default policy takes 16,000
// pixels; a canvas is at most 32,767 wide in Chromium and Firefox), so a roll is offered in
// numbered parts of rollPartColumns columns from the start of the run, as varn's strips are
// tiled; the newest part grows as the run goes.
inline constexpr uint64_t rollPartColumns = 16000;

// The roll's file is in the browser's memory: the page keeps the store's newest 112 blocks
// (7,340,032 columns, more than a day at 200 samples a second on slow paper, half a day on fast)
// and the one being filled, about 68 MB, and gives up the oldest paper beyond that.
inline constexpr uint64_t pageRollKeptBlocks = 112;

// A part of the roll: columns (number - 1) x rollPartColumns onwards, as many as are kept.
struct RollPart {
    uint64_t number = 0; // from 1
    uint64_t first = 0;  // its first column still kept
    uint64_t count = 0;  // its columns still kept
    friend bool operator==(const RollPart&, const RollPart&) = default;
};

// The parts of a roll of `columns` columns whose columns from `firstKept` on are kept, oldest
// first; none for an empty roll.
std::vector<RollPart> rollParts(uint64_t columns, uint64_t firstKept);
// Part `number`, or the newest for 0; nothing when the roll has no such part (yet, or any more).
std::optional<RollPart> rollPart(uint64_t number, uint64_t columns, uint64_t firstKept);

// What the page says about the roll: its length in columns, the time its kept paper covers, the
// paper given up, if any, and whether a download is all of it or a part.
std::string rollSummary(const RollFacts& facts, uint64_t firstKept);
// A part as the page lists it: "part 2: +0:06:40 to +0:13:20", the newest said to be so.
std::string rollPartLabel(const RollFacts& facts, const RollPart& part, bool newest);
// The download's name, after the run's start so that the parts of one run sort together:
// chartrec-roll-20261223-150405-003.png; without the start when it is not known.
std::string rollPartFileName(const std::string& start, uint64_t number);
// A file of the run's, named so: chartrec-KIND-20261223-150405SUFFIX, or chartrec-KINDSUFFIX
// without the start.
std::string runFileName(const std::string& kind, const std::string& start,
                        const std::string& suffix);
