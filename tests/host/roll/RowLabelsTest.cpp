// A row's labels: each event's own where they fit, counts stretch by stretch where not.
#include "host/roll/RowLabels.h"

#include <gtest/gtest.h>

namespace {

// Four points a character, five in bold.
double fixedWidth(const std::string& text, bool bold) {
    return double(text.size()) * (bold ? 5 : 4);
}

const LaneSpace space{100, 700, 3};

// Events too close together to be labelled one by one are counted stretch by stretch; each
// event is shown by a label of its own or by the count of its stretch.
TEST(RowLabels, EventsTooCloseTogetherAreCounted) {
    std::vector<EventAlong> events;
    const auto add = [&](double x, int stretch, RowEvent::Kind kind, const std::string& text) {
        events.push_back({x, stretch, {kind, 0, text}});
    };
    add(120, 0, RowEvent::Kind::Mark, "start 12:00:00");
    for (int i = 0; i < 40; ++i)
        add(300 + i * 0.5, 1, RowEvent::Kind::Mark, "m" + std::to_string(i));
    add(500, 2, RowEvent::Kind::PaperSpeed, "fast paper");
    for (int i = 0; i < 10; ++i)
        add(600 + i * 0.5, 3, i == 5 ? RowEvent::Kind::Rate : RowEvent::Kind::Mark, "e");
    const RowLabelling labelling = labelRow(events, space, fixedWidth);
    EXPECT_FALSE(labelling.marksWhole);
    std::vector<std::string> texts;
    for (const RowLabel& label : labelling.labels)
        texts.push_back(label.set.shown);
    EXPECT_EQ(texts,
              (std::vector<std::string>{"start 12:00:00", "40 marks", "fast paper", "10 events"}));
    EXPECT_EQ(labelling.labels[1].counted, 40u);
    EXPECT_DOUBLE_EQ(labelling.labels[1].x, 300);
    EXPECT_DOUBLE_EQ(labelling.labels[1].lastX, 319.5);
    EXPECT_EQ(labelling.labels[1].kind, RowEvent::Kind::Mark);
    EXPECT_FALSE(labelling.labels[3].kind); // marks and a change of rate
    for (size_t i = 0; i < events.size(); ++i)
        EXPECT_EQ(labelling.ownLabel[i], i == 0 || i == 41) << i;
    // Where even a stretch's count finds no room, it counts the stretch before it too.
    std::vector<EventAlong> crowded;
    for (int i = 0; i < 30; ++i)
        crowded.push_back({650 + i * 0.1, i / 3, {RowEvent::Kind::Mark, 0, "m"}});
    const RowLabelling counted = labelRow(crowded, {600, 700, 1}, fixedWidth);
    ASSERT_EQ(counted.labels.size(), 1u);
    EXPECT_EQ(counted.labels[0].set.shown, "30 marks");
}

} // namespace
