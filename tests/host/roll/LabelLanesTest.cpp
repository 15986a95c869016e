// Labels over a row: in lanes, beside their lines, shortened where their room ends, counted
// where they are too close together.
#include "host/roll/LabelLanes.h"

#include "host/roll/RowLabels.h"

#include <gtest/gtest.h>
#include <random>

namespace {

// Four points a character, five in bold; the ellipsis is one character.
double fixedWidth(const std::string& text, bool bold) {
    size_t characters = 0;
    for (const char c : text)
        if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) ++characters;
    return double(characters) * (bold ? 5 : 4);
}

const LaneSpace space{100, 700, 3};

struct Placed {
    double x;
    std::string text;
    std::optional<SetLabel> label;
};

std::vector<Placed> placeAll(const std::vector<std::pair<double, std::string>>& wanted) {
    LabelLanes lanes(space, fixedWidth);
    for (const auto& [x, text] : wanted)
        lanes.place(x, text, false);
    std::vector<Placed> placed;
    const auto labels = lanes.labels();
    for (size_t i = 0; i < wanted.size(); ++i)
        placed.push_back({wanted[i].first, wanted[i].second, labels[i]});
    return placed;
}

// What must hold of any labels set: within the space, beside their own lines, clear of each
// other in a lane, clear of the lines that go down through their lane, and a shortened one
// its text's start and an ellipsis.
void expectLegible(const std::vector<Placed>& placed) {
    for (const Placed& a : placed) {
        if (!a.label) continue;
        const SetLabel& label = *a.label;
        const double right = label.left + label.width;
        EXPECT_GE(label.left, space.left);
        EXPECT_LE(right, space.right);
        EXPECT_TRUE(label.left >= a.x || right <= a.x) << a.text;
        EXPECT_DOUBLE_EQ(label.width, fixedWidth(label.shown, false));
        if (label.whole()) {
            EXPECT_EQ(label.shown, a.text);
        } else {
            EXPECT_EQ(label.shown, a.text.substr(0, label.shortenedFrom) + "\u2026");
        }
        for (const Placed& b : placed) {
            if (&a == &b || !b.label) continue;
            const double bRight = b.label->left + b.label->width;
            if (b.label->lane == label.lane) {
                EXPECT_TRUE(bRight <= label.left || right <= b.label->left)
                    << a.text << " and " << b.text << " in lane " << label.lane;
            }
            // b's line runs from its lane down through the nearer ones.
            if (label.lane > b.label->lane) {
                EXPECT_FALSE(b.x >= label.left && b.x <= right)
                    << b.text << "'s line through " << a.text;
            }
        }
    }
}

TEST(LabelLanes, LabelsAtOnePlaceStackFromTheFarthestLane) {
    const auto placed = placeAll({{300, "valve-open"}, {300.1, "second"}, {300.2, "third"}});
    expectLegible(placed);
    for (int lane = 0; lane < 3; ++lane) {
        ASSERT_TRUE(placed[size_t(lane)].label);
        EXPECT_EQ(placed[size_t(lane)].label->lane, lane);
        EXPECT_TRUE(placed[size_t(lane)].label->whole());
    }
    // A fourth there has no room left, not even shortened.
    EXPECT_FALSE(placeAll({{300, "a"}, {300, "b"}, {300, "c"}, {300, "d"}})[3].label);
}

TEST(LabelLanes, ALabelWhereThePageEndsStandsLeftOfItsLine) {
    const auto placed = placeAll({{690, "near-the-end"}});
    ASSERT_TRUE(placed[0].label);
    EXPECT_DOUBLE_EQ(placed[0].label->left + placed[0].label->width, 690 - 1.5);
    EXPECT_TRUE(placed[0].label->whole());
    // With room on neither side, it is shortened to the room on the right.
    const auto squeezed = placeAll({{650, std::string(200, 'w')}});
    ASSERT_TRUE(squeezed[0].label);
    EXPECT_FALSE(squeezed[0].label->whole());
    EXPECT_LE(squeezed[0].label->left + squeezed[0].label->width, 700);
}

// A long label gives up its end to a later one that finds every lane taken, keeping its start;
// one whose fewest characters would not stay clear is not shortened, and the later one is not
// set.
TEST(LabelLanes, ALabelInTheWayIsShortenedForALaterOne) {
    const std::string longText(60, 'a');
    const auto placed =
        placeAll({{110, longText}, {130, "k 12:00:01"}, {150, "k 12:00:02"}, {175, "k 12:00:03"}});
    expectLegible(placed);
    for (const Placed& label : placed)
        ASSERT_TRUE(label.label) << label.text;
    EXPECT_FALSE(placed[0].label->whole());
    EXPECT_EQ(placed[3].label->lane, 0);
    EXPECT_TRUE(placed[3].label->whole());
    const auto crowded =
        placeAll({{110, longText}, {111, "k 12:00:01"}, {112, "k 12:00:02"}, {113, "k"}});
    expectLegible(crowded);
    EXPECT_TRUE(crowded[0].label->whole());
    EXPECT_FALSE(crowded[3].label);
}

TEST(LabelLanes, FittedKeepsAsMuchAsTheRoomTakes) {
    const LabelLanes lanes(space, fixedWidth);
    struct Case {
        std::string text;
        double room;
        std::string fitted;
    };
    for (const Case& c : std::vector<Case>{{"valve-open", 40, "valve-open"},
                                           {"valve-open", 39.9, "valve-op\u2026"},
                                           {"valve-open", 16, "val\u2026"},
                                           {"flush 03:01:28", 28, "flush\u2026"},
                                           {"valve-open", 15.9, ""},
                                           {"abc", 11, ""},
                                           {"\u00e9t\u00e9-long", 16, "\u00e9t\u00e9\u2026"}})
        EXPECT_EQ(lanes.fitted(c.text, false, c.room), c.fitted) << c.text << " in " << c.room;
}

TEST(LabelLanes, AnyRunOfEventsIsLabelledLegibly) {
    std::mt19937 random(18);
    for (int run = 0; run < 200; ++run) {
        const int count = int(random() % 60) + 1;
        const double spread = double(random() % 600) + 1;
        std::vector<std::pair<double, std::string>> wanted;
        for (int i = 0; i < count; ++i)
            wanted.emplace_back(space.left + spread * double(random() % 1000) / 1000.0,
                                std::string(random() % 30 + 1, char('a' + i % 26)));
        std::sort(wanted.begin(), wanted.end());
        SCOPED_TRACE("run " + std::to_string(run));
        expectLegible(placeAll(wanted));
    }
}

} // namespace
