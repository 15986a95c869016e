/*
 * Feeds samples one at a time to the trace and reads the resulting chart from the screen. Each
 * step moves the pen one column through 535 to 539 and draws a bar between the centre line, row
 * 92, and the sample's row. The panel leaves the pen at 535, so the first four steps fill 536 to
 * 539 and the fifth is the first to advance the paper; the tests count their steps from that. An
 * advance shifts the band left by scrollStep, moves the pen arm and, at every sixth, adds time
 * marks.
 */
#include "display/Trace.h"

#include "display/RecorderPanel.h"
#include "support/TestMachine.h"

#include <gtest/gtest.h>
#include <vector>

namespace {

// The panel leaves the chart at 0, so a column not yet written reads as ink from top to bottom.
constexpr int paper = 1, ink = 0;

class TraceTest : public ::testing::Test {
protected:
    void SetUp() override {
        // With the band's top at 60, a sample s lies at row 60 + s, rounded: 32 gives the centre
        // line, 92.
        state().bandTop = 60;
        state().scrollStep = 2;
        drawRecorderPanel(*test.module);
    }
    RecorderState& state() { return test.module->state; }
    void step(float sample) {
        state().sample = sample;
        traceStep(*test.module);
    }
    // Rows 60 to 124 of a column: where the ink runs, as [first, last], or {-1,-1} for none.
    std::pair<int, int> inkRun(int x) const {
        int first = -1, last = -1;
        for (int y = 60; y <= 124; ++y)
            if (test.pixel(x, y) == ink) {
                if (first < 0) first = y;
                last = y;
            }
        return {first, last};
    }
    // A column the trace wrote: paper from 60 to 124 except one run of ink.
    void expectBar(int x, int first, int last) const {
        for (int y = 60; y <= 124; ++y)
            ASSERT_EQ(test.pixel(x, y), y >= first && y <= last ? ink : paper)
                << "column " << x << " row " << y;
    }
    TestMachine test;
};

TEST_F(TraceTest, BarsRunFromTheCentreLineToTheSample) {
    struct Case {
        float sample;
        int first, last;
    };
    // Ties go to the even row: 17.5 gives 77.5 and 18.5 gives 78.5, and both become 78.
    for (const Case& c : std::vector<Case>{{32, 92, 92},
                                           {0, 60, 92},
                                           {63.75f, 92, 124},
                                           {17.5f, 78, 92},
                                           {18.5f, 78, 92},
                                           {0.125f, 60, 92}}) {
        step(c.sample);
        // Checked right after its step, while penX still names the column and no later advance has
        // shifted it.
        expectBar(int(state().penX), c.first, c.last);
    }
}

TEST_F(TraceTest, ColumnOrderAfterAPanelDraw) {
    const std::vector<float> samples{1, 2, 3, 4, 5, 6};
    std::vector<int> columns;
    for (float sample : samples) {
        step(sample * 8);
        columns.push_back(int(state().penX));
    }
    EXPECT_EQ(columns, (std::vector<int>{536, 537, 538, 539, 535, 536}));
    EXPECT_EQ(inkRun(535), (std::pair{92 - 0, 100})); // fifth sample, 40: 92..100
}

TEST_F(TraceTest, SlowPaperKeepsTwoColumnsOfEveryFive) {
    for (int i = 0; i < 4; ++i)
        step(0); // first batch: 536 to 539
    step(8);     // advance, column 535
    for (float sample : {16.0f, 24.0f, 40.0f, 48.0f})
        step(sample); // 536 .. 539
    step(56);         // advance: 535 and 536 of the last batch now stand at 533 and 534
    expectBar(533, 68, 92);
    expectBar(534, 76, 92);
    // The shift by 2 carries the old 538 and 539 to 536 and 537, so paper here shows that the
    // columns ahead of the pen are wiped as well.
    for (int x = 536; x <= 539; ++x)
        for (int y = 56; y <= 128; ++y)
            ASSERT_EQ(test.pixel(x, y), paper) << x << "," << y;
    expectBar(535, 92, 116);
    // The buffer begins with the width and height of the band kept: columns 2 to 540 are 539, rows
    // 56 to 128 are 73.
    EXPECT_EQ(test.module->scrollBuffer[0], 539);
    EXPECT_EQ(test.module->scrollBuffer[1], 73);
}

TEST_F(TraceTest, FastPaperKeepsFourColumnsOfEveryFive) {
    state().scrollStep = 4;
    for (int i = 0; i < 4; ++i)
        step(0);
    step(8);
    for (float sample : {16.0f, 24.0f, 40.0f, 48.0f})
        step(sample);
    step(56);
    expectBar(531, 68, 92); // written at 535
    expectBar(532, 76, 92);
    // Samples 24 and 40, written at 537 and 538. The fifth column, 539, lands on 535 and is
    // overwritten by the new bar.
    expectBar(533, 84, 92);
    expectBar(534, 92, 100);
    // Columns 4 to 540.
    EXPECT_EQ(test.module->scrollBuffer[0], 537);
}

TEST_F(TraceTest, TimeMarksAtEverySixthAdvance) {
    // Samples the corners of both marks, which span columns 534 to 540 at rows 57 to 58 and 126 to
    // 127.
    const auto marked = [&] {
        return test.pixel(534, 57) == ink && test.pixel(540, 58) == ink &&
               test.pixel(534, 126) == ink && test.pixel(540, 127) == ink;
    };
    step(32); // columns 536..539 first
    step(32);
    step(32);
    step(32);
    for (int advance = 1; advance <= 12; ++advance) {
        step(32);
        EXPECT_EQ(marked(), advance == 6 || advance == 12) << "advance " << advance;
        EXPECT_EQ(state().tickCount, float(advance % 6)) << "advance " << advance;
        // Four plain steps bring the pen to 539, so the next loop pass starts with an advance.
        for (int i = 0; i < 4; ++i)
            step(32);
    }
    // After the next advance only the part left of 535 stays, and travels with the paper.
    step(32);
    // The mark of advance 12 has moved 2 columns left, from 534 to 532, and is cut off from 535
    // on.
    EXPECT_EQ(test.pixel(534, 57), ink);
    EXPECT_EQ(test.pixel(535, 57), paper);
    EXPECT_EQ(test.pixel(532, 126), ink);
    EXPECT_EQ(test.pixel(531, 57), paper);
}

TEST_F(TraceTest, PenArmFollowsTheSampleOfEachAdvance) {
    for (int i = 0; i < 4; ++i)
        step(0);
    step(32); // advance: arm to (544, 92), horizontal
    for (int x = 544; x <= 620; ++x)
        ASSERT_EQ(test.pixel(x, 92), ink) << x;
    for (int i = 0; i < 4; ++i)
        step(0); // between advances the arm stays
    EXPECT_EQ(test.pixel(580, 92), ink);
    step(0); // advance: the old arm is painted back to the housing, the new one points up
    EXPECT_EQ(test.pixel(580, 92), paper);
    EXPECT_EQ(test.pixel(544, 60), ink);
    EXPECT_EQ(test.pixel(620, 92), ink);
    EXPECT_EQ(state().armSample, 0);
}

TEST_F(TraceTest, AnAdvanceAtTheSameSampleLeavesTheArm) {
    // Starts at column 544, just right of the slot, so the moving chart does not enter the
    // comparison.
    const auto armArea = [&] {
        std::vector<int> pixels;
        for (int y = 54; y <= 130; ++y)
            for (int x = 544; x <= 620; ++x)
                pixels.push_back(test.pixel(x, y));
        return pixels;
    };
    for (int i = 0; i < 5; ++i)
        step(10);
    const std::vector<int> before = armArea();
    // The fifth of these steps is the second advance, again with sample 10.
    for (int i = 0; i < 5; ++i)
        step(10);
    EXPECT_EQ(armArea(), before);
}

TEST_F(TraceTest, ThePaperAdvanceStaysInTheBand) {
    test.module->surface.fillBox(541, 54, 543, 130, 1); // slot's right edge, marked
    // 200 steps make 40 advances, with samples over the range 0 to 63.
    for (int i = 0; i < 200; ++i)
        step(float(i % 64));
    for (int y = 54; y <= 130; ++y)
        for (int x = 541; x <= 543; ++x)
            ASSERT_EQ(test.pixel(x, y), paper);
    // Rows 55 and 129 lie just outside the band that an advance moves, rows 56 to 128.
    for (int x = 0; x < 541; ++x) {
        ASSERT_EQ(test.pixel(x, 55), 0);
        ASSERT_EQ(test.pixel(x, 129), 0);
    }
}

} // namespace
