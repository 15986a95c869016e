// The pages as laid out: every text clear of every other and of every line, on a page of
// sparse marks, of marks close together, and of thousands; the index where a mark is not shown
// whole on its row.
#include "host/roll/RollPlan.h"

#include "support/Programs.h"
#include "support/SlowPaper.h"

#include <gtest/gtest.h>
#include <vector>

namespace {

// A typeface of fixed widths: six tenths of the size a character, a little more in bold.
double fixedWidth(const std::string& text, double size, bool bold) {
    size_t characters = 0;
    for (const char c : text)
        if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) ++characters;
    return double(characters) * size * (bold ? 0.66 : 0.6);
}

// Slow paper of `columns` columns, a line of ink along it, with a start, a scale and the marks
// asked for.
struct MadeRoll : SlowPaper {
    MadeRoll(uint64_t columns, const std::vector<RunMark>& marks)
        : SlowPaper(columns, [](uint64_t, int row) { return row == 36; }) {
        facts.run.start = "2026-03-29T01:30:00+01:00";
        facts.run.marks = marks;
        for (int step = -20; step <= 20; ++step)
            facts.scale.push_back({step / 20.0, 36 + step * 32 / 20, true});
    }
};

std::vector<RunMark> marksEvery(int count, uint64_t firstPass, uint64_t apart,
                                const std::string& stem = "m") {
    std::vector<RunMark> marks;
    for (int i = 0; i < count; ++i)
        marks.push_back(
            {Pass::numbered(firstPass + uint64_t(i) * apart), stem + std::to_string(i)});
    return marks;
}

struct Box {
    double left, top, right, bottom;
    std::string text;
};

std::vector<Box> textBoxes(const PageDrawing& drawing) {
    std::vector<Box> boxes;
    for (const PageItem& item : drawing.items)
        if (const auto* text = std::get_if<PageText>(&item))
            boxes.push_back(
                {text->x, text->top(), text->x + text->width, text->bottom(), text->shown});
    return boxes;
}

// Texts apart from each other and from every line and frame; all within the page's margins.
void expectLegible(const PageDrawing& drawing, uint64_t page) {
    const std::vector<Box> boxes = textBoxes(drawing);
    for (size_t a = 0; a < boxes.size(); ++a) {
        EXPECT_GE(boxes[a].left, 27.9) << boxes[a].text;
        EXPECT_LE(boxes[a].right, 842 - 27.9) << boxes[a].text;
        EXPECT_GE(boxes[a].top, 14) << boxes[a].text;
        EXPECT_LE(boxes[a].bottom, 595 - 14) << boxes[a].text;
        for (size_t b = a + 1; b < boxes.size(); ++b)
            EXPECT_FALSE(boxes[a].left < boxes[b].right && boxes[b].left < boxes[a].right &&
                         boxes[a].top < boxes[b].bottom && boxes[b].top < boxes[a].bottom)
                << "page " << page + 1 << ": " << boxes[a].text << " | " << boxes[b].text;
    }
    const auto crosses = [&](double x0, double y0, double x1, double y1) {
        for (const Box& box : boxes)
            if (std::min(x0, x1) < box.right && std::max(x0, x1) > box.left &&
                std::min(y0, y1) < box.bottom && std::max(y0, y1) > box.top)
                return box.text;
        return std::string();
    };
    for (const PageItem& item : drawing.items) {
        if (const auto* line = std::get_if<PageLine>(&item)) {
            EXPECT_EQ(crosses(line->x0, line->y0, line->x1, line->y1), "")
                << "page " << page + 1 << ": a line at " << line->x0 << "," << line->y0;
        } else if (const auto* frame = std::get_if<PageFrame>(&item)) {
            EXPECT_EQ(
                crosses(frame->x, frame->y, frame->x + frame->width, frame->y + frame->height), "");
        }
    }
}

TEST(RollPlan, EveryTextOfEveryPageStandsClear) {
    const std::string sixty(60, 'L');
    struct Case {
        const char* what;
        uint64_t columns;
        std::vector<RunMark> marks;
        double rowSeconds;
    };
    std::vector<RunMark> closeAndLong{{Pass::numbered(3000), "valve-open"},
                                      {Pass::numbered(3001), "second"},
                                      {Pass::numbered(3002), "third"},
                                      {Pass::numbered(5000), sixty}};
    for (const RunMark& mark : marksEvery(5, 5400, 400, "k"))
        closeAndLong.push_back(mark);
    const std::vector<Case> cases{
        {"two marks far apart", 20000, marksEvery(2, 1000, 20000), 60},
        {"marks close together and a long label", 20000, closeAndLong, 60},
        {"2,000 marks on a page", 40000, marksEvery(2000, 100, 47), 60},
        {"2,000 marks in a row of a second and a half", 40000, marksEvery(2000, 100, 50), 1.5},
        {"no marks, hour rows", 400000, {}, 3600},
        {"no start known", 20000, closeAndLong, 1.5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MadeRoll roll(c.columns, c.marks);
        if (std::string(c.what) == "no start known") roll.facts.run.start.clear();
        const RollPlan plan = planRoll(roll.facts, c.rowSeconds, fixedWidth);
        ASSERT_GT(plan.pages(), 0u);
        for (uint64_t page = 0; page < plan.pages(); ++page) {
            PageDrawing drawing;
            ASSERT_TRUE(drawRollPage(drawing, roll.store, roll.facts, plan, page, fixedWidth));
            expectLegible(drawing, page);
        }
    }
}

// The index follows the rows where a mark is not shown whole on its row, and lists every mark
// in time order with its time and its page.
TEST(RollPlan, AnIndexFollowsWhereAMarkIsNotShownWhole) {
    struct Case {
        std::vector<RunMark> marks;
        uint64_t rowPages, indexPages;
    };
    std::vector<RunMark> shuffled = marksEvery(150, 100, 4);
    std::swap(shuffled.front(), shuffled.back());
    const std::vector<Case> cases{
        {{}, 2, 0},
        {marksEvery(3, 1000, 30000), 2, 0},
        {shuffled, 2, 1},
    };
    for (const Case& c : cases) {
        MadeRoll roll(40000, c.marks); // 500 s: nine rows of a minute
        const RollPlan plan = planRoll(roll.facts, 60, fixedWidth);
        EXPECT_EQ(plan.rowPages(), c.rowPages);
        EXPECT_EQ(plan.indexPages(), c.indexPages);
        if (c.indexPages == 0) continue;
        ASSERT_EQ(plan.index.size(), c.marks.size());
        EXPECT_EQ(plan.index.front().fields,
                  (std::array<std::string, 5>{"1", "2026-03-29 01:30:00 +01:00", "+0:00:00",
                                              "page 1", "m0"}));
        EXPECT_EQ(plan.index.back().fields[4], "m149");
        EXPECT_EQ(plan.index.back().fields[2], "+0:00:03"); // pass 696, sample 695
    }
}

} // namespace
