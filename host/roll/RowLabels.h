#pragma once

#include "host/roll/LabelLanes.h"
#include "host/roll/RollLayout.h"

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

// A row's events where they stand along it, each in its stretch (the time between two of the
// row's ticks), in time order.
struct EventAlong {
    double x;
    int stretch;
    RowEvent event;
};

// A label over a row: an event's own, or the count of a stretch whose events are too close
// together to be labelled one by one.
struct RowLabel {
    double x, lastX; // its event's place; a count's, its first and last event's
    size_t counted;  // 0 for an event's own label, else how many events it counts
    std::optional<RowEvent::Kind> kind; // of its event or events; none for a mixed count
    std::string full;                   // the whole text
    SetLabel set;
};

struct RowLabelling {
    std::vector<RowLabel> labels;
    std::vector<bool> ownLabel; // each event: shown by a label of its own (else counted)
    bool marksWhole = true;     // every mark has its own label, whole
};

// Sets the events' labels in `space`: one by one where they all fit, else stretch by stretch as
// counts ("37 marks") where they do not, widening a stretch into the one before it where even its
// count does not fit.
RowLabelling labelRow(const std::vector<EventAlong>& events, LaneSpace space,
                      const LabelWidth& width);
