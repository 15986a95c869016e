// The roll viewer's rules: what its keys mean and where a move takes the view.
#include "host/roll/RollViewer.h"

#include <gtest/gtest.h>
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

} // namespace
