#pragma once

#include <cstddef>
#include <string>
#include <vector>

// A label the viewer wants above its paper: at pixel column `x`, for a mark or for a change of
// paper speed.
struct WantedLabel {
    int x = 0;
    std::string text;
    bool mark = true;
};

// Where a label went: its lane (0 nearest the paper), and its text as shown, shortened with an
// ellipsis where the next label of its lane begins or the room ends, or a count ("12 marks") of
// the marks crowded there.
struct PlacedLabel {
    int x = 0;
    int lane = 0;
    std::string text;
    size_t wanted = 0; // the label shown: the first of those a count counts
    bool count = false;
    friend bool operator==(const PlacedLabel&, const PlacedLabel&) = default;
};

// Lays labels (in order of `x`) out in `lanes` lanes of 8-pixel characters ending at `right`,
// so that no two overlap: each in the lowest lane where the label before it stays whole, else
// where that one can be shortened to five characters and an ellipsis. A label that finds no
// lane is counted instead in the top lane, in place of the label there, with the marks crowded
// after it; changes of speed are never counted, and only labelled where there is room.
std::vector<PlacedLabel> placeLabels(const std::vector<WantedLabel>& labels, int lanes, int right);

// The width in pixels a text takes: 8 a character, the ellipsis one.
int labelWidth(const std::string& text);
