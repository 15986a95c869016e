#pragma once

#include "host/frontend/HostScreen.h"
#include "host/roll/RollFacts.h"
#include "host/roll/RollStore.h"
#include "platform/Keyboard.h"
#include "platform/video/VideoAdapter.h"

#include <cstdint>
#include <vector>

// The roll viewer: what it shows and how it moves. The view is a span of roll columns ending at
// `right`; while it follows, its right end is the newest paper.
struct RollView {
    uint64_t right = 0; // one past the newest column shown
    bool following = true;
    int64_t cursor = -1; // the mark the cursor is on, by its place among the run's; -1: none
    friend bool operator==(const RollView&, const RollView&) = default;
};

// How far the viewer moves at a step: arrows an eighth of the view, pages the whole view.
struct ViewMove {
    enum class Kind : uint8_t { Columns, Views, Start, End };
    Kind kind = Kind::Columns;
    int64_t amount = 0; // positive: towards the newest paper
    friend bool operator==(const ViewMove&, const ViewMove&) = default;
};

// What a PC keystroke means in the viewer: a move, the mark cursor to the next (Tab, N) or the
// previous mark (P), back to the recorder (Esc), or nothing.
struct ViewerKey {
    bool back = false;
    bool moves = false;
    ViewMove move;
    int markStep = 0;
    friend bool operator==(const ViewerKey&, const ViewerKey&) = default;
};
ViewerKey viewerKeyFor(Keystroke key);

// Columns the viewer shows at once: two strips of rollViewStripColumns.
inline constexpr uint64_t rollViewStripColumns = 624;
inline constexpr uint64_t rollViewSpan = 2 * rollViewStripColumns;

// The view after a move, over a roll of `columns` columns shown `span` at a time: never before
// the oldest paper kept, `firstKept` (the first span stays whole where the roll has it), never
// past the newest paper, and following again once it reaches it; a view the kept paper has left
// behind moves up to it. A wheel notch is an eighth of the view; a drag of the paper moves it a
// column a pixel, dragged right to look back.
RollView moveView(RollView view, const ViewMove& move, uint64_t columns, uint64_t span,
                  uint64_t firstKept = 0);
// The view as the roll grows: a following view keeps to the newest paper.
RollView followRoll(RollView view, uint64_t columns);
// The mark cursor moved `step` marks on among marks at `markColumns` (in the run's order): from
// none, to the first mark in the view or after it (the last in it or before it, going back);
// never onto a mark whose paper is no longer kept. The view moves to show the mark where it
// does not.
RollView moveMarkCursor(RollView view, int step, const std::vector<uint64_t>& markColumns,
                        uint64_t columns, uint64_t span, uint64_t firstKept = 0);

// Draws the view as a 640x480 screen: two strips of paper with their times, marks and
// paper-speed changes labelled in lanes above them, a title, and status lines that give the
// full text of the mark under the cursor, in the platform's 8x8 characters.
void renderRollView(const RollStore& store, const RollFacts& facts, const RollView& view,
                    HostScreen& screen);
