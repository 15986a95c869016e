#include "host/roll/ViewerLabels.h"

#include "host/frontend/HostScreen.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr int characterWidth = 8;
constexpr int gap = characterWidth; // between two labels of a lane
constexpr size_t shortestKept = 5;  // characters a shortened label keeps before its ellipsis

// A label while the lanes are filled: where it may end, whole or at its shortest.
struct Lane {
    int wholeEnd = -1000000, shortestEnd = -1000000;
    int last = -1; // index into the placed labels
};

int shortestWidth(const std::string& text) {
    return int(std::min(text.size(), shortestKept + 1)) * characterWidth;
}

std::string countText(int marks) {
    return std::to_string(marks) + (marks == 1 ? " mark" : " marks");
}

} // namespace

int labelWidth(const std::string& text) {
    const size_t ellipses = [&] {
        size_t count = 0;
        for (size_t at = text.find(ellipsis); at != std::string::npos;
             at = text.find(ellipsis, at + 1))
            ++count;
        return count;
    }();
    return int(text.size() - ellipses * (std::strlen(ellipsis) - 1)) * characterWidth;
}

std::vector<PlacedLabel> placeLabels(const std::vector<WantedLabel>& labels, int lanes, int right) {
    struct Entry {
        PlacedLabel label;
        bool mark = true;
        int counted = 0; // marks in a count; 0 for a label
    };
    std::vector<Entry> placed;
    std::vector<Lane> ends(size_t(std::max(lanes, 1)));
    Lane& top = ends.back();
    const auto put = [&](Lane& lane, Entry entry) {
        const int width = labelWidth(entry.label.text);
        lane.last = int(placed.size());
        lane.wholeEnd = entry.label.x + width + gap;
        lane.shortestEnd = entry.counted > 0
                               ? lane.wholeEnd
                               : entry.label.x + shortestWidth(entry.label.text) + gap;
        placed.push_back(std::move(entry));
    };
    for (size_t index = 0; index < labels.size(); ++index) {
        const WantedLabel& wanted = labels[index];
        const int x = wanted.x;
        auto lane =
            std::find_if(ends.begin(), ends.end(), [x](const Lane& l) { return l.wholeEnd <= x; });
        if (lane == ends.end())
            lane = std::find_if(ends.begin(), ends.end(),
                                [x](const Lane& l) { return l.shortestEnd <= x; });
        if (lane != ends.end()) {
            put(*lane, {{x, int(lane - ends.begin()), wanted.text, index}, wanted.mark});
            continue;
        }
        // Crowded: counted with the top lane's last mark, which becomes a count. A change of
        // speed keeps its label, and one crowded out is shown by its line across the paper.
        Entry& last = placed[size_t(top.last)];
        if (!wanted.mark || !last.mark) continue;
        const int marks = std::max(last.counted, 1) + 1;
        Entry count{{last.label.x, last.label.lane, countText(marks), last.label.wanted, true},
                    true,
                    marks};
        last = count;
        top.wholeEnd = top.shortestEnd = count.label.x + labelWidth(count.label.text) + gap;
    }
    // Each label as long as its lane leaves it room.
    std::vector<PlacedLabel> result;
    for (size_t i = 0; i < placed.size(); ++i) {
        PlacedLabel label = placed[i].label;
        int room = right - label.x;
        for (size_t j = i + 1; j < placed.size(); ++j)
            if (placed[j].label.lane == label.lane) {
                room = std::min(room, placed[j].label.x - gap - label.x);
                break;
            }
        if (label.count && labelWidth(label.text) > room)
            label.text = std::to_string(placed[i].counted); // the number alone, then shortened
        if (labelWidth(label.text) > room) {
            const int kept = std::max(room / characterWidth - 1, 0);
            label.text = label.text.substr(0, size_t(kept)) + ellipsis;
        }
        result.push_back(std::move(label));
    }
    return result;
}
