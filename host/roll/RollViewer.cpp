#include "host/roll/RollViewer.h"

#include "host/roll/RollLayout.h"
#include "platform/video/Glyphs.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <vector>

namespace {

constexpr uint8_t scanLeft = 0x4B, scanRight = 0x4D, scanPageUp = 0x49, scanPageDown = 0x51,
                  scanHome = 0x47, scanEnd = 0x4F, scanUp = 0x48, scanDown = 0x50;
constexpr uint8_t escape = 27;

constexpr int frameWidth = 640, frameHeight = 480;
constexpr int stripLeft = 8, stripScale = 2;
constexpr std::array<int, 2> stripTops{56, 266};

constexpr Rgb background{0x30, 0x30, 0x38}, titleBar{0x10, 0x20, 0x60}, white{0xFF, 0xFF, 0xFF},
    paper{0xF4, 0xF2, 0xE8}, ink{0x10, 0x10, 0x50}, noPaper{0x50, 0x50, 0x58},
    markColour{0xE0, 0x30, 0x30}, speedColour{0x40, 0x90, 0xFF}, tickColour{0xB0, 0xB0, 0xB0},
    label{0xE0, 0xE0, 0xE0};

struct Canvas {
    RgbFrame& frame;
    void put(int x, int y, Rgb colour) {
        if (x < 0 || y < 0 || x >= frame.width || y >= frame.height) return;
        uint8_t* at = frame.pixels.data() + (size_t(y) * size_t(frame.width) + size_t(x)) * 3;
        at[0] = colour.r;
        at[1] = colour.g;
        at[2] = colour.b;
    }
    void box(int x0, int y0, int x1, int y1, Rgb colour) {
        for (int y = y0; y <= y1; ++y)
            for (int x = x0; x <= x1; ++x)
                put(x, y, colour);
    }
    // Text in the 8x8 characters; returns the x after it.
    int text(int x, int y, const std::string& words, Rgb colour) {
        for (const char c : words) {
            const auto& glyph = glyph8x8(uint8_t(c));
            for (int row = 0; row < 8; ++row)
                for (int bit = 0; bit < 8; ++bit)
                    if ((glyph[size_t(row)] >> (7 - bit)) & 1) put(x + bit, y + row, colour);
            x += 8;
        }
        return x;
    }
};

// A step between time ticks that puts them at least 100 pixels apart.
double tickStep(double secondsPerColumn) {
    constexpr std::array<double, 15> steps{0.1, 0.2, 0.5, 1,   2,   5,   10,  15,
                                           30,  60,  120, 300, 600, 900, 3600};
    for (const double step : steps)
        if (step / secondsPerColumn >= 100) return step;
    return 3600 * std::ceil(secondsPerColumn * 100 / 3600);
}

} // namespace

ViewerKey viewerKeyFor(Keystroke key) {
    const auto character = uint8_t(key & 0xFF);
    const auto scan = uint8_t(key >> 8);
    if (character == escape) return {true, false, {}};
    if (character != 0 && character != 0xE0) return {};
    using Kind = ViewMove::Kind;
    switch (scan) {
    case scanLeft:
    case scanUp: return {false, true, {Kind::Columns, -int64_t(rollViewSpan / 8)}};
    case scanRight:
    case scanDown: return {false, true, {Kind::Columns, int64_t(rollViewSpan / 8)}};
    case scanPageUp: return {false, true, {Kind::Views, -1}};
    case scanPageDown: return {false, true, {Kind::Views, 1}};
    case scanHome: return {false, true, {Kind::Start, 0}};
    case scanEnd: return {false, true, {Kind::End, 0}};
    default: return {};
    }
}

RollView moveView(RollView view, const ViewMove& move, uint64_t columns, uint64_t span,
                  uint64_t firstKept) {
    view = followRoll(view, columns);
    const uint64_t earliest = std::min(columns, std::min(firstKept, columns) + span);
    int64_t shift = 0;
    switch (move.kind) {
    case ViewMove::Kind::Start: return {earliest, earliest == columns};
    case ViewMove::Kind::End: return {columns, true};
    case ViewMove::Kind::Columns: shift = move.amount; break;
    case ViewMove::Kind::Views:
        shift = std::clamp<int64_t>(move.amount, -1000, 1000) * int64_t(span);
        break;
    }
    uint64_t right = std::max(view.right, earliest);
    if (shift < 0)
        right = right - std::min(right - earliest, uint64_t(-shift));
    else
        right = right + std::min(columns - right, uint64_t(shift));
    return {right, right == columns};
}

RollView followRoll(RollView view, uint64_t columns) {
    if (view.following || view.right > columns) return {columns, true};
    return view;
}

void renderRollView(const RollStore& store, const RollFacts& facts, const RollView& shown,
                    RgbFrame& frame) {
    frame.width = frameWidth;
    frame.height = frameHeight;
    frame.pixels.assign(size_t(frameWidth) * frameHeight * 3, 0);
    Canvas canvas{frame};
    canvas.box(0, 0, frameWidth - 1, frameHeight - 1, background);
    const RollView view = followRoll(shown, facts.columns);
    // The span shown: the newest strip below, the one before it above.
    const uint64_t last = view.right;
    const uint64_t first = last - std::min(last, rollViewSpan);
    canvas.box(0, 0, frameWidth - 1, 15, titleBar);
    canvas.text(8, 4, "ROLL  " + std::string(view.following ? "following the pen" : "held"), white);
    canvas.text(frameWidth - 8 - 8 * 23, 4, "Ctrl+R or Esc: recorder", white);
    std::string start = wallClockText(facts, 0, true);
    canvas.text(8, 438, start.empty() ? "start not known" : "started " + start, label);
    std::vector<uint8_t> bits((rollViewStripColumns + 7) / 8);
    // Marks by the column where the pen was when they were made.
    std::vector<std::pair<uint64_t, const RunMark*>> marks;
    for (const RunMark& mark : facts.run.marks) {
        const uint64_t column = firstColumnOfPass(facts, mark.pass);
        if (column >= first && column < last) marks.emplace_back(column, &mark);
    }
    const double secondsPerColumn =
        facts.columns > 1
            ? std::max(1e-9, paperSeconds(facts, facts.columns - 1) / double(facts.columns - 1))
            : 0.01;
    const double step = tickStep(secondsPerColumn);
    for (size_t strip = 0; strip < stripTops.size(); ++strip) {
        const int top = stripTops[strip];
        // The older strip holds the first columns of the span when it is full.
        const uint64_t from = last < rollViewSpan ? strip * rollViewStripColumns
                                                  : first + strip * rollViewStripColumns;
        const uint64_t count = from >= last ? 0 : std::min(rollViewStripColumns, last - from);
        canvas.box(stripLeft - 1, top - 1, stripLeft + int(rollViewStripColumns),
                   top + rollRows * stripScale, noPaper);
        for (int row = 0; row < rollRows; ++row) {
            if (count > 0 && !store.readRow(row, from, count, bits.data())) continue;
            for (uint64_t k = 0; k < count; ++k) {
                const bool isInk = (bits[size_t(k / 8)] >> (7 - k % 8)) & 1;
                for (int dy = 0; dy < stripScale; ++dy)
                    canvas.put(stripLeft + int(k), top + row * stripScale + dy,
                               isInk ? ink : paper);
            }
        }
        if (count == 0) continue;
        // Time ticks and labels below the strip, paper-speed changes and marks across it.
        const int below = top + rollRows * stripScale + 2;
        int labelEnd = 0;
        double previous = paperSeconds(facts, from);
        for (uint64_t k = 0; k < count; ++k) {
            const double now = paperSeconds(facts, from + k);
            if (k > 0 && std::floor(now / step) == std::floor(previous / step)) continue;
            previous = now;
            if (k > 0 || std::fmod(now, step) < secondsPerColumn) {
                const int x = stripLeft + int(k);
                canvas.box(x, below, x, below + 3, tickColour);
                const double at = std::floor(now / step + 1e-9) * step;
                const std::string clock = wallClockText(facts, at, false);
                if (x >= labelEnd) {
                    labelEnd = canvas.text(x + 2, below + 4, elapsedText(at), tickColour) + 8;
                    if (!clock.empty()) canvas.text(x + 2, below + 14, clock, tickColour);
                }
            }
        }
        int textEnd = 0;
        for (size_t s = 1; s < facts.segments.size(); ++s) {
            const uint64_t column = facts.segments[s].firstColumn;
            if (column < from || column >= from + count) continue;
            const int x = stripLeft + int(column - from);
            canvas.box(x, top - 12, x, top + rollRows * stripScale, speedColour);
            if (x >= textEnd)
                textEnd = canvas.text(x + 3, top - 12, paperSpeedText(facts.segments[s].step),
                                      speedColour) +
                          8;
        }
        // Mark texts on two lines, so that marks close together both stay readable.
        std::array<int, 2> markTextEnd{};
        for (const auto& [column, mark] : marks) {
            if (column < from || column >= from + count) continue;
            const int x = stripLeft + int(column - from);
            const size_t line = x >= markTextEnd[0] ? 0 : x >= markTextEnd[1] ? 1 : 0;
            const int y = top - 22 - 10 * int(line);
            canvas.box(x, y, x, top + rollRows * stripScale, markColour);
            const double at = secondsAtSample(facts, double(mark->pass.sampleIndex()));
            const std::string clock = wallClockText(facts, at, false);
            markTextEnd[line] =
                canvas.text(x + 3, y, mark->text + " " + (clock.empty() ? elapsedText(at) : clock),
                            markColour) +
                8;
        }
    }
    // Where the view stands in the whole roll.
    const int barTop = 459;
    canvas.box(stripLeft, barTop, frameWidth - stripLeft, barTop + 5, noPaper);
    if (facts.columns > 0) {
        const double scale = double(frameWidth - 2 * stripLeft) / double(facts.columns);
        canvas.box(stripLeft + int(double(first) * scale), barTop,
                   stripLeft + std::max(int(double(first) * scale) + 2, int(double(last) * scale)),
                   barTop + 5, label);
    }
    std::string status = "no paper yet";
    if (last > first) {
        const Pass pass = passOfColumn(facts, last - 1);
        status = "newest shown: sample " + std::to_string(pass.sampleIndex()) + " at " +
                 elapsedText(paperSeconds(facts, last - 1)) + ", column " + std::to_string(last) +
                 " of " + std::to_string(facts.columns);
    }
    canvas.text(8, 448, status, label);
    canvas.text(8, 470, "Arrows, PgUp PgDn, Home End, wheel or drag: move in time", label);
}
