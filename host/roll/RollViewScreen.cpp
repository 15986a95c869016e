// The roll viewer's screen: its strips of paper, labels, times and status lines.
#include "host/roll/RollLayout.h"
#include "host/roll/RollViewer.h"
#include "host/roll/ViewerLabels.h"
#include "platform/video/Glyphs.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <string_view>
#include <vector>

namespace {

constexpr int frameWidth = 640, frameHeight = 480;
constexpr int stripLeft = 8, stripScale = 2;
// With 73 rows of two pixels, the upper strip covers 56 to 201 and its ticks and times run down to
// 225. The lower strip's highest lane starts at 229, so moving either strip or adding a lane makes
// them overlap.
constexpr std::array<int, 2> stripTops{56, 266};

constexpr Rgb background{0x30, 0x30, 0x38}, titleBar{0x10, 0x20, 0x60}, white{0xFF, 0xFF, 0xFF},
    paper{0xF4, 0xF2, 0xE8}, ink{0x10, 0x10, 0x50}, noPaper{0x50, 0x50, 0x58},
    markColour{0xE0, 0x30, 0x30}, speedColour{0x40, 0x90, 0xFF}, tickColour{0xB0, 0xB0, 0xB0},
    label{0xE0, 0xE0, 0xE0}, cursorColour{0xFF, 0xD0, 0x20};
// Lanes of labels above each strip, 9 pixels apart, the lowest ending 2 pixels above the paper.
constexpr int labelLanes = 4, laneSpacing = 9;
// Lane 0 is the lowest. For the strip at 56 the lanes start at 46, 37, 28 and 19, the last just
// under the title bar, which ends at 15.
constexpr int laneTop(int stripTop, int lane) {
    return stripTop - 10 - laneSpacing * lane;
}

// Draws into a frame it only refers to, three bytes a pixel. Everything goes through put, which
// drops pixels outside the frame, so callers need not clip.
struct Canvas {
    RgbFrame& frame;
    void put(int x, int y, Rgb colour) {
        if (x < 0 || y < 0 || x >= frame.width || y >= frame.height) return;
        uint8_t* at = frame.pixels.data() + (size_t(y) * size_t(frame.width) + size_t(x)) * 3;
        at[0] = colour.r;
        at[1] = colour.g;
        at[2] = colour.b;
    }
    // Both corners are included: a box from x to x is one pixel wide.
    void box(int x0, int y0, int x1, int y1, Rgb colour) {
        for (int y = y0; y <= y1; ++y)
            for (int x = x0; x <= x1; ++x)
                put(x, y, colour);
    }
    // Text in the 8x8 characters, an ellipsis as three dots in one; returns the x after it.
    int text(int x, int y, const std::string& words, Rgb colour) {
        const std::string_view dots = ellipsis;
        for (size_t i = 0; i < words.size(); ++i) {
            // The ellipsis may take several bytes but fills one character cell: i skips its
            // remaining bytes, and x still moves on by 8 once.
            if (std::string_view(words).substr(i, dots.size()) == dots) {
                for (const int dot : {1, 3, 5})
                    put(x + dot, y + 6, colour);
                i += dots.size() - 1;
            } else {
                // A glyph row is one byte with its leftmost pixel in the top bit. Clear bits draw
                // nothing, so what lies behind the character shows through.
                const auto& glyph = glyph8x8(uint8_t(words[i]));
                for (int row = 0; row < 8; ++row)
                    for (int bit = 0; bit < 8; ++bit)
                        if ((glyph[size_t(row)] >> (7 - bit)) & 1) put(x + bit, y + row, colour);
            }
            x += 8;
        }
        return x;
    }
};

// The screen's lines as they are added: words drawn into the frame as well.
struct Lines {
    // Declared before `canvas`, whose initializer uses it.
    HostScreen& screen;
    Canvas canvas{screen.frame};
    // A line of words, by its place among the lines.
    size_t words(int top, Rgb background) {
        // The line is handed back as an index, which stays good when more lines are added after
        // it.
        screen.lines.push_back({top, 8, false, {}, background});
        return screen.lines.size() - 1;
    }
    // Words on their line's background, over any line drawn across it.
    void add(size_t line, int x, const std::string& text, Rgb colour) {
        const HostScreen::Line& at = screen.lines[line];
        // The box wipes a pixel around the words too, so lines that should run behind a label must
        // be drawn before it is added.
        canvas.box(x - 1, at.top - 1, x + labelWidth(text), at.top + 7, at.background);
        screen.lines[line].words.push_back({x, text, colour});
        canvas.text(x, at.top, text, colour);
    }
    void picture(int top, int height) { screen.lines.push_back({top, height, true, {}, {}}); }
};

// A step between time ticks that puts them at least 100 pixels apart.
double tickStep(double secondsPerColumn) {
    // At 0.03 seconds a column, 2 seconds would be 67 pixels and 5 seconds are 167, so the step is
    // 5.
    constexpr std::array<double, 15> steps{0.1, 0.2, 0.5, 1,   2,   5,   10,  15,
                                           30,  60,  120, 300, 600, 900, 3600};
    for (const double step : steps)
        if (step / secondsPerColumn >= 100) return step;
    // Beyond the table, whole hours: 50 seconds a column needs 5,000 seconds for 100 pixels, which
    // becomes 7,200.
    return 3600 * std::ceil(secondsPerColumn * 100 / 3600);
}

// A mark's time: by the wall clock where the roll has one, else since the start.
std::string markTime(const RollFacts& facts, const RunMark& mark) {
    const double at = secondsAtSample(facts, double(mark.pass.sampleIndex()));
    const std::string clock = wallClockText(facts, at, false);
    return clock.empty() ? elapsedText(at) : clock;
}

// Time ticks below a strip of `count` columns from `from`, labelled since the start and by the
// wall clock on two lines of words.
void drawTicks(Lines& lines, const RollFacts& facts, uint64_t from, uint64_t count, int below) {
    // The average over the whole roll, so that both strips get the same step even where the paper
    // speed changed. The floor keeps later divisions from dividing by zero, and a roll of fewer
    // than two columns has no interval to measure.
    const double secondsPerColumn =
        facts.columns > 1
            ? std::max(1e-9, paperSeconds(facts, facts.columns - 1) / double(facts.columns - 1))
            : 0.01;
    const double step = tickStep(secondsPerColumn);
    const size_t elapsed = lines.words(below + 4, background);
    const size_t clocks = lines.words(below + 14, background);
    int labelEnd = 0;
    double previous = paperSeconds(facts, from);
    for (uint64_t k = 0; k < count; ++k) {
        const double now = paperSeconds(facts, from + k);
        // A tick belongs to the first column past a multiple of the step: with a step of 5,
        // columns at 4.99 and 5.02 seconds give 0 and 1, so the second is ticked.
        if (k > 0 && std::floor(now / step) == std::floor(previous / step)) continue;
        previous = now;
        // The strip's first column has none before it to compare with. It is ticked only when a
        // multiple of the step lies less than one average column before it.
        if (k == 0 && std::fmod(now, step) >= secondsPerColumn) continue;
        const int x = stripLeft + int(k);
        lines.canvas.box(x, below, x, below + 3, tickColour);
        // The tick stays but its label is dropped where it would run into the one before, as can
        // happen where the paper ran slower than the average.
        if (x < labelEnd) continue;
        // The label names the multiple itself, 5 and not 5.02. The small addition keeps a quotient
        // a hair under a whole number from falling to the step before.
        const double at = std::floor(now / step + 1e-9) * step;
        const std::string text = elapsedText(at);
        lines.add(elapsed, x + 2, text, tickColour);
        labelEnd = x + 2 + labelWidth(text) + 8;
        const std::string clock = wallClockText(facts, at, false);
        if (!clock.empty()) lines.add(clocks, x + 2, clock, tickColour);
    }
}

// The marks and changes of paper speed on a strip: lines across it, labels in lanes above.
void drawLabels(Lines& lines, const RollFacts& facts, const RollView& view,
                const std::vector<uint64_t>& markColumns, uint64_t from, uint64_t count, int top) {
    struct Across {
        int x;
        Rgb colour;
        std::string text;
        bool mark;
    };
    std::vector<Across> across;
    // Starts at the second segment, since the first has no earlier speed to change from.
    for (size_t s = 1; s < facts.segments.size(); ++s) {
        const uint64_t column = facts.segments[s].firstColumn;
        if (column >= from && column < from + count)
            across.push_back({stripLeft + int(column - from), speedColour,
                              paperSpeedText(facts.segments[s].step), false});
    }
    const std::vector<RunMark>& marks = facts.run.marks;
    // The binary search needs markColumns in ascending order, and m indexes `marks` as well, so
    // the two must list the marks in the same order.
    for (size_t m =
             std::lower_bound(markColumns.begin(), markColumns.end(), from) - markColumns.begin();
         m < markColumns.size() && markColumns[m] < from + count; ++m)
        across.push_back({stripLeft + int(markColumns[m] - from),
                          int64_t(m) == view.cursor ? cursorColour : markColour,
                          marks[m].text + " " + markTime(facts, marks[m]), true});
    // Being stable, the sort leaves a speed change ahead of a mark at the same x, as they were
    // pushed.
    std::stable_sort(across.begin(), across.end(),
                     [](const Across& a, const Across& b) { return a.x < b.x; });
    // Built in the order of `across`, so that a placed label's `wanted` serves as an index into it
    // below.
    std::vector<WantedLabel> wanted;
    for (const Across& line : across)
        wanted.push_back({line.x, line.text, line.mark});
    const std::vector<PlacedLabel> placed =
        placeLabels(wanted, labelLanes, stripLeft + int(rollViewStripColumns));
    std::array<size_t, labelLanes> lanes{};
    // Added from the highest lane down, which keeps the screen's lines in order from top to
    // bottom.
    for (int lane = labelLanes - 1; lane >= 0; --lane)
        lanes[size_t(lane)] = lines.words(laneTop(top, lane), background);
    // Each line from its label's lane (or the lowest) down across the paper.
    std::vector<int> lineTops(across.size(), laneTop(top, 0));
    for (const PlacedLabel& label : placed)
        lineTops[label.wanted] = laneTop(top, label.lane);
    // All lines are drawn before the first label, because each label clears the box behind its
    // words; a line drawn later would cross the text.
    for (size_t i = 0; i < across.size(); ++i)
        lines.canvas.box(across[i].x, lineTops[i], across[i].x, top + rollRows * stripScale,
                         across[i].colour);
    // A label with a count takes the mark colour, even where its line has the cursor's.
    for (const PlacedLabel& label : placed)
        lines.add(lanes[size_t(label.lane)], label.x + 3, label.text,
                  label.count ? markColour : across[label.wanted].colour);
}

} // namespace

// Rebuilds the frame and the list of lines from nothing on each call. Each strip is drawn as paper
// first, then marks and speed changes across it, then the ticks below.
void renderRollView(const RollStore& store, const RollFacts& facts, const RollView& shown,
                    HostScreen& screen) {
    RgbFrame& frame = screen.frame;
    frame.width = frameWidth;
    frame.height = frameHeight;
    frame.pixels.assign(size_t(frameWidth) * frameHeight * 3, 0);
    screen.background = background;
    screen.lines.clear();
    Lines lines{screen};
    Canvas& canvas = lines.canvas;
    canvas.box(0, 0, frameWidth - 1, frameHeight - 1, background);
    // Settles the right end first: a following view, or one past the end of the roll, ends at the
    // newest column, so `last` never exceeds facts.columns.
    const RollView view = followRoll(shown, facts.columns);
    // The span shown: the newest strip below, the one before it above.
    const uint64_t last = view.right;
    // The smaller of the two is subtracted so that the unsigned result cannot wrap: 300 columns
    // give 0, 2,000 give 752.
    const uint64_t first = last - std::min(last, rollViewSpan);
    canvas.box(0, 0, frameWidth - 1, 15, titleBar);
    const size_t title = lines.words(4, titleBar);
    lines.add(title, 8, "ROLL  " + std::string(view.following ? "following the pen" : "held"),
              white);
    // 23 is the length of these words, which sets them against the right margin; it must change
    // with them.
    lines.add(title, frameWidth - 8 - 8 * 23, "Ctrl+R or Esc: recorder", white);
    std::vector<uint64_t> markColumns;
    for (const RunMark& mark : facts.run.marks)
        markColumns.push_back(firstColumnOfPass(facts, mark.pass));
    std::vector<uint8_t> bits((rollViewStripColumns + 7) / 8);
    for (size_t strip = 0; strip < stripTops.size(); ++strip) {
        const int top = stripTops[strip];
        // The older strip holds the first columns of the span when it is full.
        const uint64_t from = last < rollViewSpan ? strip * rollViewStripColumns
                                                  : first + strip * rollViewStripColumns;
        // With 700 columns the strips hold 624 and 76. With 600 the second would start past the
        // end, and the test keeps the subtraction from wrapping.
        const uint64_t count = from >= last ? 0 : std::min(rollViewStripColumns, last - from);
        // Reaches one pixel past the paper on each side as a border, and shows wherever no column
        // is drawn over it.
        canvas.box(stripLeft - 1, top - 1, stripLeft + int(rollViewStripColumns),
                   top + rollRows * stripScale, noPaper);
        for (int row = 0; row < rollRows; ++row) {
            // A row that cannot be read keeps the empty colour, and the other rows are still
            // drawn.
            if (count > 0 && !store.readRow(row, from, count, bits.data())) continue;
            for (uint64_t k = 0; k < count; ++k) {
                // Column 10 of the strip is in byte 1, bit 5.
                const bool isInk = (bits[size_t(k / 8)] >> (7 - k % 8)) & 1;
                for (int dy = 0; dy < stripScale; ++dy)
                    canvas.put(stripLeft + int(k), top + row * stripScale + dy,
                               isInk ? ink : paper);
            }
        }
        drawLabels(lines, facts, view, markColumns, from, count, top);
        lines.picture(top, rollRows * stripScale);
        if (count > 0) drawTicks(lines, facts, from, count, top + rollRows * stripScale + 2);
    }
    const size_t about = lines.words(438, background);
    const size_t status = lines.words(448, background);
    // The cursor is -1 when it is on no mark, and is also checked against the marks this roll has.
    if (view.cursor >= 0 && size_t(view.cursor) < facts.run.marks.size()) {
        // The mark under the cursor, its text in full.
        const RunMark& mark = facts.run.marks[size_t(view.cursor)];
        lines.add(about, 8,
                  "mark " + std::to_string(view.cursor + 1) + " of " +
                      std::to_string(facts.run.marks.size()) + ", sample " +
                      std::to_string(mark.pass.sampleIndex()) + " at " + markTime(facts, mark),
                  cursorColour);
        lines.add(status, 8, "\"" + mark.text + "\"", cursorColour);
    } else {
        const std::string start = wallClockText(facts, 0, true);
        lines.add(about, 8, start.empty() ? "start not known" : "started " + start, label);
        std::string newest = "no paper yet";
        // False only when there is no column at all, where last - 1 would wrap.
        if (last > first) {
            // Columns are numbered from 0 but shown from 1, so the one at last - 1 is written as
            // column `last`.
            const Pass pass = passOfColumn(facts, last - 1);
            newest = "newest shown: sample " + std::to_string(pass.sampleIndex()) + " at " +
                     elapsedText(paperSeconds(facts, last - 1)) + ", column " +
                     std::to_string(last) + " of " + std::to_string(facts.columns);
        }
        lines.add(status, 8, newest, label);
    }
    // Where the view stands in the whole roll.
    const int barTop = 459;
    canvas.box(stripLeft, barTop, frameWidth - stripLeft, barTop + 5, noPaper);
    if (facts.columns > 0) {
        // Pixels of the bar for each column. On a roll of a million columns the view would be
        // under one pixel, so the box is kept at least three wide.
        const double scale = double(frameWidth - 2 * stripLeft) / double(facts.columns);
        canvas.box(stripLeft + int(double(first) * scale), barTop,
                   stripLeft + std::max(int(double(first) * scale) + 2, int(double(last) * scale)),
                   barTop + 5, label);
    }
    lines.picture(barTop, 6);
    lines.add(lines.words(470, background), 8,
              "Arrows, PgUp PgDn, Home End, drag: move  Tab, P: marks", label);
}
