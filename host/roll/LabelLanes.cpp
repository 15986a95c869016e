/*
 * Finds room for each label in lanes that hold the stretches already taken. place() has claimFor()
 * choose a side and a text, then tries the lanes from the farthest in, first as they stand and
 * then with the labels in the way cut shorter; take() records the result. `set` holds the labels
 * that were placed, `lanes` refers to them by index, and `asked` keeps one entry for each call, so
 * labels() can give the results in order.
 */
#include "host/roll/LabelLanes.h"

#include <utility>

namespace {

constexpr double besideLine = 1.5; // from a label to its own line
constexpr double betweenLabels = 2.5;
constexpr double fromPassingLine = 1.0; // from a label to another's line going by
constexpr size_t fewestKept = 3;        // characters a shortened label keeps
const std::string ellipsis = "\u2026";

// Ends that only touch do not overlap: 1 to 2 and 2 to 3 are clear of each other.
bool overlap(double from, double to, double otherFrom, double otherTo) {
    return from < otherTo && otherFrom < to;
}

// Where each character of UTF-8 `text` starts, and its end.
std::vector<size_t> characterStarts(const std::string& text) {
    std::vector<size_t> starts;
    for (size_t at = 0; at < text.size(); ++at)
        if ((static_cast<unsigned char>(text[at]) & 0xC0) != 0x80) starts.push_back(at);
    starts.push_back(text.size());
    return starts;
}

size_t shortenedLength(const std::string& shown, const std::string& text) {
    return shown == text ? 0 : shown.size() - ellipsis.size();
}

} // namespace

LabelLanes::LabelLanes(LaneSpace laneSpace, LabelWidth textWidth)
    : space(laneSpace), width(std::move(textWidth)), lanes(size_t(laneSpace.lanes)) {}

std::string LabelLanes::fitted(const std::string& text, bool bold, double room) const {
    if (width(text, bold) <= room) return text;
    const std::vector<size_t> starts = characterStarts(text);
    const size_t characters = starts.size() - 1;
    const auto fits = [&](size_t kept) {
        return width(text.substr(0, starts[kept]) + ellipsis, bold) <= room;
    };
    // The search below needs a low end that is known to fit, so too little room for the fewest
    // characters ends here. Its high end is one short of the whole text, which is already known
    // not to fit.
    if (characters <= fewestKept || !fits(fewestKept)) return {};
    // The most characters that fit beside the ellipsis: the width grows with their number.
    size_t low = fewestKept, high = characters - 1;
    while (low < high) {
        // Rounded up: with low 3 and high 4 the middle is 4, while 3 would set low to itself and
        // loop for ever.
        const size_t middle = (low + high + 1) / 2;
        if (fits(middle))
            low = middle;
        else
            high = middle - 1;
    }
    // The ellipsis stands against the last word kept, not after a blank.
    while (low > fewestKept && text[starts[low] - 1] == ' ')
        --low;
    return text.substr(0, starts[low]) + ellipsis;
}

std::optional<LabelLanes::Claim> LabelLanes::claimFor(double x, const std::string& text,
                                                      bool bold) const {
    // With x at 100, space from 0 to 130 and a text 40 wide, the right has 28.5 and the left 98.5,
    // so the whole text stands left, from 58.5 to 98.5. The claim runs on to x, to take in the
    // line.
    const double rightOf = x + besideLine, rightRoom = space.right - rightOf;
    const double leftRoom = x - besideLine - space.left;
    const auto rightwards = [&](const std::string& shown) {
        return Claim{x, rightOf + width(shown, bold), rightOf, shown, false};
    };
    const auto leftwards = [&](const std::string& shown) {
        const double left = x - besideLine - width(shown, bold);
        return Claim{left, x, left, shown, true};
    };
    // Left of the line where the page ends first; shortened where neither side has the room.
    const double full = width(text, bold);
    if (full <= rightRoom) return rightwards(text);
    if (full <= leftRoom) return leftwards(text);
    if (const std::string shown = fitted(text, bold, rightRoom); !shown.empty())
        return rightwards(shown);
    if (const std::string shown = fitted(text, bold, leftRoom); !shown.empty())
        return leftwards(shown);
    return std::nullopt;
}

template <typename Visit>
bool LabelLanes::everyInTheWay(int lane, const Claim& claim, double x, Visit visit,
                               bool bold) const {
    const double labelEnd = claim.labelLeft + width(claim.shown, bold);
    for (const Taken& taken : lanes[size_t(lane)]) {
        // A label is kept off the whole claim, its line included, but a passing line only off the
        // claim's text, so two lines may stand close together.
        const bool inTheWay = taken.label
                                  ? overlap(taken.from - betweenLabels, taken.to + betweenLabels,
                                            claim.from, claim.to)
                                  : overlap(taken.from - fromPassingLine,
                                            taken.to + fromPassingLine, claim.labelLeft, labelEnd);
        if (inTheWay && !visit(taken, claim.from - betweenLabels)) return false;
    }
    // The label's line goes down through the nearer lanes.
    for (size_t nearer = size_t(lane) + 1; nearer < lanes.size(); ++nearer)
        for (const Taken& taken : lanes[nearer])
            if (taken.label && taken.from - fromPassingLine <= x &&
                x <= taken.to + fromPassingLine && !visit(taken, x - fromPassingLine))
                return false;
    return true;
}

bool LabelLanes::place(double x, const std::string& text, bool bold) {
    // Entered before anything can fail, so a refused label keeps its empty place in the order.
    asked.emplace_back();
    const std::optional<Claim> claim = claimFor(x, text, bold);
    if (!claim) return false;
    const auto nothing = [](const Taken&, double) { return false; };
    for (int lane = 0; lane < space.lanes; ++lane)
        if (everyInTheWay(lane, *claim, x, nothing, bold)) {
            take(lane, *claim, x, text, bold);
            return true;
        }
    // Labels in the way that can give up their ends: right of their lines, with their fewest
    // characters still before where the room is wanted.
    const auto givesWay = [&](const Taken& taken, double end) {
        if (!taken.label) return false;
        const Label& label = set[*taken.label];
        return !label.leftOfLine &&
               !fitted(label.text, label.bold, end - label.placed.left).empty();
    };
    const auto shorten = [&](const Taken& taken, double end) {
        shortenTo(*taken.label, end);
        return true;
    };
    // Each lane is asked first and changed after: givesWay only looks, so a lane where one
    // obstacle cannot yield leaves no label cut for nothing.
    for (int lane = 0; lane < space.lanes; ++lane)
        if (everyInTheWay(lane, *claim, x, givesWay, bold)) {
            everyInTheWay(lane, *claim, x, shorten, bold);
            take(lane, *claim, x, text, bold);
            return true;
        }
    return false;
}

void LabelLanes::shortenTo(size_t index, double end) {
    Label& label = set[index];
    // A label that already ends in time is left alone; fitting it again from the full text could
    // lengthen one cut earlier.
    if (label.placed.left + label.placed.width <= end) return;
    label.placed.shown = fitted(label.text, label.bold, end - label.placed.left);
    label.placed.width = width(label.placed.shown, label.bold);
    label.placed.shortenedFrom = shortenedLength(label.placed.shown, label.text);
    // The lane's entry must follow the label, or later claims would meet the old extent. It is
    // changed in place, as everyInTheWay may be walking this lane.
    lanes[size_t(label.placed.lane)][label.takenAt].to = label.placed.left + label.placed.width;
}

void LabelLanes::take(int lane, const Claim& claim, double x, const std::string& text, bool bold) {
    const size_t index = set.size();
    const SetLabel placed{lane, claim.labelLeft, width(claim.shown, bold), claim.shown,
                          shortenedLength(claim.shown, text)};
    // The lane's size before the push below is the index the new entry gets, which shortenTo
    // relies on.
    set.push_back({text, bold, placed, lanes[size_t(lane)].size(), claim.leftOfLine});
    lanes[size_t(lane)].push_back({claim.from, claim.to, index});
    for (size_t nearer = size_t(lane) + 1; nearer < lanes.size(); ++nearer)
        lanes[nearer].push_back({x, x, std::nullopt});
    asked.back() = index;
}

std::vector<std::optional<SetLabel>> LabelLanes::labels() const {
    std::vector<std::optional<SetLabel>> labels;
    for (const std::optional<size_t>& index : asked)
        labels.push_back(index ? std::optional<SetLabel>(set[*index].placed) : std::nullopt);
    return labels;
}
