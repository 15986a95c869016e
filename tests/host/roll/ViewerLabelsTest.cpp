// How the viewer lays labels out in lanes above its paper.
#include "host/roll/ViewerLabels.h"

#include "host/frontend/HostScreen.h"

#include <gtest/gtest.h>
#include <vector>

namespace {

// Held as a std::string so that the cases can join it to a literal with +, as in "valve" + dots.
const std::string dots = ellipsis;

// Each case gives wanted labels by x, a number of lanes and the exact result in order, on a strip
// 640 wide. With two lanes and marks at 0 to 4, "a" takes lane 0, and "b" gives up lane 1 to "4
// marks", which stands for b, c, d and e. A label wanted with false, such as "fast", is not
// replaced by a count: there "c" and "slow" get neither label nor count.
TEST(ViewerLabels, LanesKeepLabelsWholeThenShortenThenCount) {
    struct Case {
        const char* what;
        std::vector<WantedLabel> wanted;
        int lanes;
        std::vector<PlacedLabel> placed;
    };
    const std::vector<Case> cases{
        {"apart: all in the lowest lane",
         {{0, "one"}, {100, "two"}},
         4,
         {{0, 0, "one", 0}, {100, 0, "two", 1}}},
        {"close together: stacked, each whole",
         {{0, "valve-open"}, {2, "second"}, {4, "third"}, {6, "fourth"}},
         4,
         {{0, 0, "valve-open", 0}, {2, 1, "second", 1}, {4, 2, "third", 2}, {6, 3, "fourth", 3}}},
        {"lanes full: the one before is shortened",
         {{0, "valve-open"}, {60, "b"}},
         1,
         {{0, 0, "valve" + dots, 0}, {60, 0, "b", 1}}},
        {"room ends at the strip's end",
         {{560, "a-long-label-here"}},
         2,
         {{560, 0, "a-long-la" + dots, 0}}},
        {"too dense: counted in the top lane, in place of its label",
         {{0, "a"}, {1, "b"}, {2, "c"}, {3, "d"}, {4, "e"}},
         2,
         {{0, 0, "a", 0}, {1, 1, "4 marks", 1, true}}},
        {"a count near the end keeps its number",
         {{600, "a"}, {601, "b"}, {602, "c"}},
         1,
         {{600, 0, "3", 0, true}}},
        {"a change of speed keeps its label and is never counted",
         {{0, "a"}, {1, "fast", false}, {2, "c"}, {3, "slow", false}},
         2,
         {{0, 0, "a", 0}, {1, 1, "fast", 1}}},
    };
    for (const Case& test : cases)
        EXPECT_EQ(placeLabels(test.wanted, test.lanes, 640), test.placed) << test.what;
}

TEST(ViewerLabels, NoTwoOverlapHoweverManyThereAre) {
    // 2,000 marks a pixel apart, and a 60-character text among them.
    std::vector<WantedLabel> wanted;
    // Integer division puts three or four marks on each x from 0 to 599: marks 0 to 3 at 0, 4 to 6
    // at 1.
    for (int i = 0; i < 2000; ++i)
        wanted.push_back({i * 600 / 2000, i == 7 ? std::string(60, 'x') : "m" + std::to_string(i)});
    const auto placed = placeLabels(wanted, 4, 624);
    int counts = 0;
    for (size_t i = 0; i < placed.size(); ++i) {
        counts += placed[i].count;
        EXPECT_LE(placed[i].x + labelWidth(placed[i].text), 624) << placed[i].text;
        // Labels of one lane must come in order of x: a later one may touch the end of an earlier
        // one but not start before it.
        for (size_t j = i + 1; j < placed.size(); ++j) {
            if (placed[i].lane != placed[j].lane) continue;
            EXPECT_LE(placed[i].x + labelWidth(placed[i].text), placed[j].x)
                << placed[i].text << " and " << placed[j].text;
        }
    }
    // Without a count among the labels, the marks were not dense enough to try the crowded path.
    EXPECT_GT(counts, 0);
}

} // namespace
