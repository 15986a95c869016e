// The page's wheel and drags over the canvas, as the roll viewer gets them.
#include "host/web/PagePointer.h"

#include <cmath>
#include <gtest/gtest.h>
#include <vector>

namespace {

// A negative deltaY, away from the user, gives positive notches. The modes are those of the
// browser's wheel events: 0 for pixels, 1 for lines, 2 for pages.
TEST(PagePointer, WheelReportsBecomeWholeNotches) {
    struct Report {
        double deltaY;
        int mode;
        int notches;
    };
    struct Case {
        const char* what;
        std::vector<Report> reports;
    };
    // Small pixel reports are summed until they make 100, so four of 25 give one notch at the
    // fourth. A single report of 48 or 53 already counts as a whole notch. Huge turns are held to
    // 100 notches either way.
    const std::vector<Case> cases{
        {"a notch away from the user looks back", {{-100, 0, 1}, {100, 0, -1}}},
        {"a notch of 120 pixels is one each time", {{-120, 0, 1}, {-120, 0, 1}, {-120, 0, 1}}},
        {"a notch of about 50 pixels is one too", {{-53, 0, 1}, {48, 0, -1}}},
        {"a touchpad's glide adds up", {{-25, 0, 0}, {-25, 0, 0}, {-25, 0, 0}, {-25, 0, 1}}},
        {"a turn the other way starts afresh", {{-25, 0, 0}, {-25, 0, 0}, {25, 0, 0}, {-25, 0, 0}}},
        {"lines, three a notch", {{-3, 1, 1}, {6, 1, -2}}},
        {"a page is a whole view", {{1, 2, -8}}},
        {"more than a wheel can turn", {{-1e300, 0, 100}, {1e300, 1, -100}}},
        {"nothing that is no number", {{NAN, 0, 0}, {INFINITY, 0, 0}, {-INFINITY, 1, 0}}},
        {"nothing in a mode there is not", {{-300, 3, 0}, {-300, -1, 0}}},
    };
    for (const Case& c : cases) {
        // A new pointer for each case, since it carries a remainder from one report to the next.
        PagePointer pointer;
        for (size_t i = 0; i < c.reports.size(); ++i)
            EXPECT_EQ(pointer.wheelNotches(c.reports[i].deltaY, c.reports[i].mode),
                      c.reports[i].notches)
                << c.what << ", report " << i;
    }
}

TEST(PagePointer, DragsBecomeWholeFramePixels) {
    struct Move {
        double cssPixels, shownWidth;
        int frameWidth;
        int pixels;
    };
    struct Case {
        const char* what;
        std::vector<Move> moves;
    };
    // Movement is scaled by frameWidth / shownWidth and cut towards zero, with the fraction kept.
    // At 640 / 1280, 3 CSS pixels make 1.5: the first move gives 1, and the second gives 1.5 + 0.5
    // = 2. One move is held to four frame widths, 4 * 640 = 2560.
    const std::vector<Case> cases{
        {"a canvas at the frame's size", {{10, 640, 640, 10}, {-4, 640, 640, -4}}},
        {"a canvas shown twice as wide", {{3, 1280, 640, 1}, {3, 1280, 640, 2}}},
        {"leftwards too", {{-3, 1280, 640, -1}, {-1, 1280, 640, -1}}},
        {"a canvas shown smaller", {{1, 320, 640, 2}}},
        {"no further than a few frames at once", {{1e9, 640, 640, 2560}}},
        {"nothing for a canvas of no size", {{10, 0, 640, 0}, {10, -5, 640, 0}, {10, 640, 0, 0}}},
        {"nothing that is no number", {{NAN, 640, 640, 0}, {10, NAN, 640, 0}}},
    };
    for (const Case& c : cases) {
        PagePointer pointer;
        for (size_t i = 0; i < c.moves.size(); ++i) {
            const Move& m = c.moves[i];
            EXPECT_EQ(pointer.dragPixels(m.cssPixels, m.shownWidth, m.frameWidth), m.pixels)
                << c.what << ", move " << i;
        }
    }
    // What one drag left over is not the next drag's.
    PagePointer pointer;
    // This leaves half a pixel over. Were it kept past endDrag, the next 0.5 would complete a
    // pixel and give 1 instead of 0.
    EXPECT_EQ(pointer.dragPixels(3, 1280, 640), 1);
    pointer.endDrag();
    EXPECT_EQ(pointer.dragPixels(1, 1280, 640), 0);
}

} // namespace
