#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <vector>

// The labels of what happened along a row, set in lanes above it so that none is drawn over
// another. Each label stands beside its event's line, which runs from the label's lane down
// through the nearer lanes to the row: right of the line, or left of it where the page ends
// first. A label takes the farthest lane where it and its line are clear of every label and line
// already set; where there is none, labels in its way are shortened with an ellipsis, never
// below a few characters; failing that it is not set. Events come in the order of their places.
struct LaneSpace {
    double left, right; // where labels may stand
    int lanes;          // lane 0 is the farthest from the row
};

using LabelWidth = std::function<double(const std::string& text, bool bold)>;

struct SetLabel {
    int lane;
    double left, width;
    std::string shown; // the text, or its start and an ellipsis
    bool whole() const { return shortenedFrom == 0; }
    size_t shortenedFrom = 0; // the text's length in bytes where it was shortened, else 0
};

class LabelLanes {
public:
    // `width`: how wide a text is at the labels' size, bold or not.
    LabelLanes(LaneSpace space, LabelWidth width);

    // The label `text` for an event at `x`, at or right of every earlier one; false when it
    // cannot be set.
    bool place(double x, const std::string& text, bool bold);
    // Every label asked for, in the order asked, as it stands now (a later one may have
    // shortened it): nothing for one that was not set.
    std::vector<std::optional<SetLabel>> labels() const;

    // `text` shortened with an ellipsis to fit `room`, keeping at least a few characters: the
    // whole text where it fits, nothing where not even that does.
    std::string fitted(const std::string& text, bool bold, double room) const;

private:
    // What takes room in a lane: a label, or the line of a farther lane's label going by.
    struct Taken {
        double from, to;
        std::optional<size_t> label; // in `set`; none for a line
    };
    // Where a label would stand: itself and its line beside it.
    struct Claim {
        double from, to;
        double labelLeft;
        std::string shown;
        bool leftOfLine;
    };
    struct Label {
        std::string text;
        bool bold;
        SetLabel placed;
        size_t takenAt; // in its lane
        bool leftOfLine;
    };

    std::optional<Claim> claimFor(double x, const std::string& text, bool bold) const;
    // Calls `visit` with each label or line in the way of `claim` in `lane` (or of its line in
    // the nearer lanes) and the end that label would have to be cut to; false as soon as
    // `visit` is.
    template <typename Visit>
    bool everyInTheWay(int lane, const Claim& claim, double x, Visit visit, bool bold) const;
    void shortenTo(size_t label, double end);
    void take(int lane, const Claim& claim, double x, const std::string& text, bool bold);

    LaneSpace space;
    LabelWidth width;
    std::vector<std::vector<Taken>> lanes;
    std::vector<Label> set;
    std::vector<std::optional<size_t>> asked; // each label asked for: its place in `set`
};
