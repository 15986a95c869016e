// The roll viewer's rules: what its keys mean and where a move takes the view.
#include "host/roll/RollViewer.h"

#include "host/roll/ViewerLabels.h"
#include "support/Programs.h"

#include <cctype>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

using Kind = ViewMove::Kind;

TEST(RollViewer, KeysMoveTheViewOrGoBack) {
    const int64_t eighth = int64_t(rollViewSpan / 8);
    struct Case {
        Keystroke key;
        ViewerKey meaning;
    };
    const std::vector<Case> cases{
        {keystroke(0x01, 27), {true, false, {}}},
        {keystroke(0x4B, 0), {false, true, {Kind::Columns, -eighth}}},
        {keystroke(0x4B, 0xE0), {false, true, {Kind::Columns, -eighth}}}, // the grey arrows
        {keystroke(0x4D, 0), {false, true, {Kind::Columns, eighth}}},
        {keystroke(0x48, 0), {false, true, {Kind::Columns, -eighth}}},
        {keystroke(0x50, 0), {false, true, {Kind::Columns, eighth}}},
        {keystroke(0x49, 0), {false, true, {Kind::Views, -1}}},
        {keystroke(0x51, 0), {false, true, {Kind::Views, 1}}},
        {keystroke(0x47, 0), {false, true, {Kind::Start, 0}}},
        {keystroke(0x4F, 0), {false, true, {Kind::End, 0}}},
        {keystroke(0x0F, '\t'), {false, false, {}, 1}}, // the mark cursor: Tab or N on, P back
        {keystroke(0x31, 'n'), {false, false, {}, 1}},
        {keystroke(0x19, 'P'), {false, false, {}, -1}},
        {keystroke(0, 'f'), {}}, // keys never reach the PC from here, and mean nothing
        {keystroke(0x4B, '4'), {}},
        {keystroke(0x3B, 0), {}},
    };
    for (size_t i = 0; i < cases.size(); ++i)
        EXPECT_EQ(viewerKeyFor(cases[i].key), cases[i].meaning) << "case " << i;
}

TEST(RollViewer, MovesStayWithinTheRollAndFollowAtItsEnd) {
    struct Case {
        RollView view;
        ViewMove move;
        uint64_t columns;
        RollView after;
        uint64_t firstKept = 0;
    };
    const uint64_t span = 100;
    const std::vector<Case> cases{
        // Back from the newest paper: held.
        {{5000, true}, {Kind::Columns, -30}, 5000, {4970, false}},
        // A following view first catches up with paper that came since.
        {{4000, true}, {Kind::Columns, -30}, 5000, {4970, false}},
        // Never before the first whole view, never past the newest paper.
        {{150, false}, {Kind::Columns, -500}, 5000, {100, false}},
        {{4990, false}, {Kind::Columns, 500}, 5000, {5000, true}},
        {{3000, false}, {Kind::Views, -2}, 5000, {2800, false}},
        {{3000, false}, {Kind::Views, 1}, 5000, {3100, false}},
        {{3000, false}, {Kind::Start, 0}, 5000, {100, false}},
        {{3000, false}, {Kind::End, 0}, 5000, {5000, true}},
        // A roll shorter than a view is always all of it.
        {{40, true}, {Kind::Columns, -10}, 40, {40, true}},
        {{40, true}, {Kind::Start, 0}, 40, {40, true}},
        {{0, true}, {Kind::Views, -1}, 0, {0, true}},
        // A held view stays where it is as the roll grows.
        {{3000, false}, {Kind::Columns, 0}, 9000, {3000, false}},
        {{3000, false}, {Kind::Views, -1000000}, 9000, {100, false}},
        // Where the oldest paper has been given up: never before what is kept, and a view left
        // behind by it moves up to it.
        {{3000, false}, {Kind::Start, 0}, 5000, {2100, false}, 2000},
        {{2500, false}, {Kind::Columns, -1000}, 5000, {2100, false}, 2000},
        {{2050, false}, {Kind::Columns, 0}, 5000, {2100, false}, 2000},
        {{2050, false}, {Kind::Columns, 30}, 5000, {2130, false}, 2000},
        {{4990, true}, {Kind::Views, -1}, 5000, {5000, true}, 4950},
    };
    for (size_t i = 0; i < cases.size(); ++i)
        EXPECT_EQ(
            moveView(cases[i].view, cases[i].move, cases[i].columns, span, cases[i].firstKept),
            cases[i].after)
            << "case " << i;
    EXPECT_EQ(followRoll({3000, false}, 9000), (RollView{3000, false}));
    EXPECT_EQ(followRoll({3000, true}, 9000), (RollView{9000, true}));
}

TEST(RollViewer, TheMarkCursorGoesFromMarkToMarkAndTheViewWithIt) {
    struct Case {
        RollView view;
        int step;
        RollView after;
        uint64_t firstKept = 0;
    };
    // Marks at these columns of a roll of 5000, shown 100 at a time.
    const std::vector<uint64_t> marks{50, 1000, 1040, 4990};
    const std::vector<Case> cases{
        // From none: the first in the view or after it, the last in it or before it.
        {{1050, false}, 1, {1050, false, 1}},
        {{2000, false}, 1, {5000, true, 3}},
        {{2000, false}, -1, {1090, false, 2}},
        {{5000, true}, -1, {5000, true, 3}},
        // On from a mark; the view moves to centre one it does not show.
        {{1050, false, 1}, 1, {1050, false, 2}},
        {{1050, false, 2}, 1, {5000, true, 3}},
        {{1050, false, 1}, -1, {100, false, 0}},
        // Never past the ends, nor onto a mark whose paper is given up.
        {{5000, true, 3}, 1, {5000, true, 3}},
        {{1050, false, 1}, -1, {1050, false, 1}, 900},
        {{5000, true}, -1, {5000, true, -1}, 4995},
    };
    for (size_t i = 0; i < cases.size(); ++i)
        EXPECT_EQ(
            moveMarkCursor(cases[i].view, cases[i].step, marks, 5000, 100, cases[i].firstKept),
            cases[i].after)
            << "case " << i;
    EXPECT_EQ(moveMarkCursor({3000, false}, 1, {}, 5000, 100), (RollView{3000, false}));
}

// A roll of slow paper with marks at these passes, and its viewer's screen.
struct ViewedRoll {
    explicit ViewedRoll(const std::vector<std::pair<uint64_t, std::string>>& marks) {
        std::string error;
        EXPECT_TRUE(store.open(scratch.path.string(), error)) << error;
        for (int c = 0; c < 1200; c += 2)
            store.append(RollRowBits{}, 2);
        facts.columns = store.columns();
        facts.segments = {{0, Pass::numbered(5), 2}};
        for (const auto& [pass, text] : marks)
            facts.run.marks.push_back({Pass::numbered(pass), text});
    }
    const HostScreen& shown(const RollView& view) {
        renderRollView(store, facts, view, screen);
        return screen;
    }
    // Every text on the screen, and whether two words of a line overlap.
    static std::vector<std::string> texts(const HostScreen& screen, bool& overlap) {
        std::vector<std::string> all;
        overlap = false;
        for (const HostScreen::Line& line : screen.lines)
            for (size_t i = 0; i < line.words.size(); ++i) {
                all.push_back(line.words[i].text);
                for (size_t j = 0; j < line.words.size(); ++j) {
                    const auto& a = line.words[i];
                    const auto& b = line.words[j];
                    const bool overlaps = i != j && a.x <= b.x && b.x < a.x + labelWidth(a.text);
                    EXPECT_FALSE(overlaps) << a.text << " and " << b.text;
                    overlap |= overlaps;
                }
            }
        return all;
    }
    ScratchFolder scratch;
    RollStore store;
    RollFacts facts;
    HostScreen screen;
};

bool holds(const std::vector<std::string>& texts, const std::string& part) {
    for (const std::string& text : texts)
        if (text.find(part) != std::string::npos) return true;
    return false;
}

TEST(RollViewer, MarksCloseTogetherAreEachLegibleAndTheCursorsInFull) {
    const std::string longText(60, 'L');
    ViewedRoll roll(
        {{600, "valve-open"}, {610, "second"}, {620, "third"}, {630, "fourth"}, {900, longText}});
    bool overlap = false;
    const auto texts = ViewedRoll::texts(roll.shown({1200, true}), overlap);
    EXPECT_FALSE(overlap);
    for (const char* text : {"valve-open", "second", "third", "fourth"})
        EXPECT_TRUE(holds(texts, text)) << text << "\n" << testing::PrintToString(texts);
    EXPECT_FALSE(holds(texts, longText)) << "shortened where its room ends";
    // The cursor on the long one: its whole text in the status lines.
    const auto onLong = ViewedRoll::texts(roll.shown({1200, true, 4}), overlap);
    EXPECT_TRUE(holds(onLong, "\"" + longText + "\""));
    EXPECT_TRUE(holds(onLong, "mark 5 of 5"));
}

TEST(RollViewer, MarksTooDenseToLabelAreCounted) {
    std::vector<std::pair<uint64_t, std::string>> marks;
    for (uint64_t pass = 100; pass < 2100; ++pass)
        marks.emplace_back(pass, "m" + std::to_string(pass));
    ViewedRoll roll(marks);
    bool overlap = false;
    const auto texts = ViewedRoll::texts(roll.shown({1200, true}), overlap);
    EXPECT_FALSE(overlap);
    size_t counted = 0;
    for (const std::string& text : texts)
        if (std::isdigit(static_cast<unsigned char>(text[0])) && text.ends_with(" marks"))
            counted += std::stoul(text);
    EXPECT_GT(counted, 1000u);
}

} // namespace
