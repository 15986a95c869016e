/*
 * Finds labels for a row by repeated trial: events are grouped by stretch, each wanted text is
 * offered to new lanes, and the first one refused changes the grouping before the next try. A
 * stretch goes from own labels to one count, and a count that is still refused is merged with a
 * neighbour. Only the grouping carries over between tries; the result is built once nothing is
 * refused or one count is left.
 */
#include "host/roll/RowLabels.h"

#include <algorithm>

namespace {

// Events one after another in the same stretch, counted or each labelled.
struct Stretch {
    size_t first, end; // events first .. end - 1
    bool counted = false;
};

// Compares each event only with the one before it, so the events of a stretch must be adjacent.
// Stretch numbers 0, 0, 2 give {0, 2} and {2, 3}: a stretch without events gets no entry, and no
// entry is empty.
std::vector<Stretch> stretchesOf(const std::vector<EventAlong>& events) {
    std::vector<Stretch> stretches;
    for (size_t i = 0; i < events.size(); ++i)
        if (i == 0 || events[i].stretch != events[i - 1].stretch)
            stretches.push_back({i, i + 1});
        else
            stretches.back().end = i + 1;
    return stretches;
}

bool isMark(const EventAlong& event) {
    return event.event.kind == RowEvent::Kind::Mark;
}

std::string countText(const std::vector<EventAlong>& events, const Stretch& stretch) {
    const size_t count = stretch.end - stretch.first;
    const bool marks = std::all_of(events.begin() + long(stretch.first),
                                   events.begin() + long(stretch.end), isMark);
    return std::to_string(count) + (marks ? " mark" : " event") + (count == 1 ? "" : "s");
}

// A label asked for: an event's own, or a stretch's count.
struct Asked {
    size_t stretch;
    bool count;
    size_t event; // its own, or the stretch's first
};

} // namespace

RowLabelling labelRow(const std::vector<EventAlong>& events, LaneSpace space,
                      const LabelWidth& width) {
    std::vector<Stretch> stretches = stretchesOf(events);
    // Each round counts one more stretch, or widens a count that did not fit: a bounded number.
    for (;;) {
        LabelLanes lanes(space, width);
        std::vector<Asked> asked;
        for (size_t s = 0; s < stretches.size(); ++s) {
            const Stretch& stretch = stretches[s];
            if (stretch.counted) {
                asked.push_back({s, true, stretch.first});
                lanes.place(events[stretch.first].x, countText(events, stretch), false);
                continue;
            }
            for (size_t i = stretch.first; i < stretch.end; ++i) {
                asked.push_back({s, false, i});
                lanes.place(events[i].x, events[i].event.text, isMark(events[i]));
            }
        }
        // Read by position: entry n answers asked[n], so each place call above is paired with one
        // push to asked.
        const std::vector<std::optional<SetLabel>> set = lanes.labels();
        const auto unset = std::find(set.begin(), set.end(), std::nullopt);
        if (unset != set.end()) {
            const Asked& failed = asked[size_t(unset - set.begin())];
            if (!failed.count) {
                stretches[failed.stretch].counted = true;
                continue;
            }
            if (stretches.size() > 1) {
                // Its count did not fit either: one count for it and its neighbour.
                const size_t into = failed.stretch > 0 ? failed.stretch - 1 : 0;
                // With {0, 3} and {3, 5}, a refused count of either gives {0, 5}; the first
                // stretch, having none before it, takes in the one after. A neighbour that still
                // had its own labels loses them to the count.
                stretches[into].end = stretches[into + 1].end;
                stretches[into].counted = true;
                stretches.erase(stretches.begin() + long(into) + 1);
                continue;
            }
        }
        // Reached with every label set, or with a single count for the whole row unset; that count
        // adds no label, and its events stay false in ownLabel.
        RowLabelling labelling;
        labelling.ownLabel.assign(events.size(), false);
        for (size_t a = 0; a < asked.size(); ++a) {
            const Stretch& stretch = stretches[asked[a].stretch];
            const EventAlong& event = events[asked[a].event];
            if (!asked[a].count) {
                labelling.ownLabel[asked[a].event] = set[a].has_value();
                if (isMark(event) && !(set[a] && set[a]->whole())) labelling.marksWhole = false;
            } else if (std::any_of(events.begin() + long(stretch.first),
                                   events.begin() + long(stretch.end), isMark)) {
                labelling.marksWhole = false;
            }
            if (!set[a]) continue;
            const bool count = asked[a].count;
            const bool allMarks = std::all_of(events.begin() + long(stretch.first),
                                              events.begin() + long(stretch.end), isMark);
            std::optional<RowEvent::Kind> kind = event.event.kind;
            // A count keeps the kind of its first event only when all its events are marks.
            if (count && !allMarks) kind.reset();
            labelling.labels.push_back({event.x, count ? events[stretch.end - 1].x : event.x,
                                        count ? stretch.end - stretch.first : 0, kind,
                                        count ? countText(events, stretch) : event.event.text,
                                        *set[a]});
        }
        return labelling;
    }
}
