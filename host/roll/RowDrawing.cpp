/*
 * Draws one row of a page: a fixed stretch of the roll's time as a strip of paper, with its scale,
 * time ticks, start time and labelled events. drawRow leads: it lays the row's image out from the
 * store, then hands the sketch each layer in turn, from the scale lines under the ink to the event
 * labels. Ticks and events both take their step from rowTickStep, so they divide the row alike.
 * Nothing is kept between calls; the row's times come from its setting and its place on the page
 * from the slot.
 */
#include "host/roll/RowDrawing.h"

#include "host/roll/PageGeometry.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>

namespace {

using namespace sheet;

// Rows between two scale labels' middles: a label's height and a little, at half a point a row.
constexpr int scaleLabelsApart = 13;

std::string levelText(double level) {
    // Without this, zero would come out as "+0". drawScale also looks for exactly "0" to choose
    // its heavier line.
    if (std::fabs(level) < 1e-9) return "0";
    char text[16];
    std::snprintf(text, sizeof text, "%+.2f", level);
    std::string written = text;
    // Two decimals are always written, so the loop stops at the point at the latest: +0.50 becomes
    // +0.5, and +1.00 becomes "+1." and then +1.
    while (written.back() == '0')
        written.pop_back();
    if (written.back() == '.') written.pop_back();
    return written;
}

// Sorts its own copy, so the caller's ticks keep their order. Rows 10 and 23 pass, rows 10 and 22
// do not, and fewer than two ticks always pass.
bool standApart(std::vector<ScaleTick> ticks) {
    std::sort(ticks.begin(), ticks.end(),
              [](const ScaleTick& a, const ScaleTick& b) { return a.row < b.row; });
    for (size_t i = 1; i < ticks.size(); ++i)
        if (ticks[i].row - ticks[i - 1].row < scaleLabelsApart) return false;
    return true;
}

InkColour colourOf(const std::optional<RowEvent::Kind>& kind) {
    if (!kind) return mixedColour;
    return *kind == RowEvent::Kind::Mark         ? markColour
           : *kind == RowEvent::Kind::PaperSpeed ? speedColour
                                                 : rateColour;
}

// Lane 0 is the uppermost here, and higher lanes lie nearer the paper.
double laneTop(double rowTop, int lane) {
    return rowTop + 0.1 + lane * lanePitch;
}

void drawStartTimes(PageSketch& sketch, const RowSetting& setting, uint64_t row, int slot,
                    double top) {
    const double start = setting.rowStart(row);
    const int decimals = decimalsOf(setting.rowSeconds);
    const auto reading = setting.clock.at(setting.onClock(start), decimals);
    const double clockBaseline = top + stripTop + typefaceAscent * 10;
    if (!reading) {
        sketch.text(margin, clockBaseline, 10, true, black, elapsedText(start, decimals));
        return;
    }
    // The first row of a page always carries the date; a later one only where the date or the
    // offset differs from the row before, as when rows of an hour pass midnight.
    bool dated = slot == 0;
    if (!dated) {
        const auto before = setting.clock.at(setting.onClock(start - setting.rowSeconds), decimals);
        dated = before->date != reading->date || before->offset != reading->offset;
    }
    if (dated)
        sketch.text(margin, top + 14, 6.5, false, black, reading->date + " " + reading->offset);
    sketch.text(margin, clockBaseline, 10, true, black, reading->time);
    if (!setting.clockFromOrigin)
        sketch.text(margin, top + 43, 7.5, false, black, elapsedText(start, decimals));
}

void drawTimeTicks(PageSketch& sketch, const RowSetting& setting, uint64_t row, double top) {
    const double start = setting.rowStart(row), rowSeconds = setting.rowSeconds;
    const double step = rowTickStep(rowSeconds);
    // The greater of the two, so that neither the row's length nor the step sets too few decimals
    // for the other.
    const int decimals = std::max(decimalsOf(rowSeconds), decimalsOf(step));
    const double bottom = top + stripTop + stripHeight;
    const double labelBaseline = bottom + 0.9 + typefaceAscent * tickSize;
    // Each time is multiplied out, so rounding does not add up, and the small margin lets in a
    // tick at the row's very end. A row of 60 seconds has a step of 10 and seven ticks.
    for (int k = 0; double(k) * step <= rowSeconds + 1e-9; ++k) {
        const double at = double(k) * step;
        const double x = stripLeft + stripWidth * at / rowSeconds;
        sketch.line(x, bottom, x, bottom + tickLength, 0.4, grey);
        // A label stands to the right of its tick and needs a whole step of room, so the last tick
        // goes without: in that row, 50 is the last one labelled.
        if (double(k + 1) * step > rowSeconds + 1e-9) continue;
        // A day's page is ticked by its clock, to the minute where its ticks are minutes apart.
        const auto reading = setting.clock.at(setting.onClock(start + at), decimals);
        const std::string label = !setting.clockFromOrigin || !reading
                                      ? elapsedText(start + at, decimals)
                                  : std::fmod(step, 60) == 0 ? reading->time.substr(0, 5)
                                                             : reading->time;
        sketch.text(x + 1.5, labelBaseline, tickSize, false, grey, label);
    }
}

void drawScale(PageSketch& sketch, const std::vector<ScaleTick>& scale, double top,
               double paperLeft, double paperWidth) {
    const double dot = stripHeight / rollRows;
    for (const ScaleTick& tick : scale) {
        // Half a row is added to reach the middle of the pixel row.
        const double y = top + stripTop + (tick.row + 0.5) * dot;
        sketch.line(paperLeft, y, paperLeft + paperWidth, y, tick.text == "0" ? 0.5 : 0.3,
                    gridColour);
    }
}

void drawScaleLabels(PageSketch& sketch, const std::vector<ScaleTick>& scale, double top) {
    const double dot = stripHeight / rollRows;
    // Each label's box stands with its middle on its level.
    const double toBaseline = (typefaceAscent - typefaceDescent) / 2 * scaleSize;
    // A tick with empty text has its line drawn by drawScale but gets no label here.
    for (const ScaleTick& tick : scale)
        if (!tick.text.empty())
            sketch.text(stripRight + 2, top + stripTop + (tick.row + 0.5) * dot + toBaseline,
                        scaleSize, false, grey, tick.text);
}

void drawEvents(PageSketch& sketch, const RowEvents& events, double top) {
    const double paperTop = top + stripTop, paperBottom = paperTop + stripHeight;
    // Every event has its tick over the paper; those labelled one by one, a line across it.
    for (const EventAlong& event : events.along)
        sketch.line(event.x, paperTop - 1, event.x, paperTop, 0.6, colourOf(event.event.kind));
    for (const RowLabel& label : events.labelling.labels) {
        const InkColour colour = colourOf(label.kind);
        const double from = laneTop(top, label.set.lane);
        // An event labelled alone has its line run on through the paper. A counted group's line
        // stops above it, at a bar from its first event to its last.
        if (label.counted == 0) {
            sketch.line(label.x, from, label.x, paperBottom, 0.5, colour);
        } else {
            sketch.line(label.x, from, label.x, paperTop - 1, 0.5, colour);
            sketch.line(label.x, paperTop - 1, label.lastX, paperTop - 1, 0.6, colour);
        }
        const bool bold = label.counted == 0 && label.kind == RowEvent::Kind::Mark;
        sketch.text(label.set.left, from + typefaceAscent * laneSize, laneSize, bold, colour,
                    label.set.shown, label.full);
    }
}

} // namespace

std::vector<ScaleTick> scaleTicks(const std::vector<ScaleLevel>& scale) {
    // Takes the finest step that gives at least three labels standing clear of each other. The
    // quotient is compared with a margin because 0.3 / 0.1 falls just short of 3 in floating
    // point.
    for (const double step : {0.1, 0.2, 0.25, 0.5, 1.0}) {
        std::vector<ScaleTick> ticks;
        for (const ScaleLevel& level : scale) {
            const double steps = level.level / step;
            if (level.drawn && std::fabs(steps - std::round(steps)) < 1e-9)
                ticks.push_back({level.row, levelText(level.level)});
        }
        if (ticks.size() >= 3 && standApart(ticks)) return ticks;
    }
    // A range so narrow that only its ends can be labelled, beside a line at zero.
    std::vector<ScaleTick> ends, zero;
    for (const ScaleLevel& level : scale) {
        if (!level.drawn) continue;
        if (std::fabs(level.level) == 1) ends.push_back({level.row, levelText(level.level)});
        // The zero line has no text, so it is added after the spacing of the ends is tested and
        // needs no room. Where only one end is drawn, it is returned alone.
        if (level.level == 0) zero.push_back({level.row, {}});
    }
    if (ends.size() == 2 && standApart(ends)) ends.insert(ends.end(), zero.begin(), zero.end());
    return ends.size() >= 2 ? ends : zero;
}

double rowTickStep(double rowSeconds) {
    constexpr std::array<double, 16> steps{0.1, 0.2, 0.5, 1,   2,   5,   10,   15,
                                           30,  60,  120, 300, 600, 900, 1800, 3600};
    // The finest step that divides the row into at most eight: an hour gives 600 seconds, as 300
    // would make twelve.
    for (const double step : steps)
        if (rowSeconds / step <= 8) return step;
    // Longer rows go by whole hours: a day needs 10,800 seconds, twelve hours 7,200.
    return std::ceil(rowSeconds / 8 / 3600) * 3600;
}

RowEvents rowEvents(std::vector<RowEvent> events, double rowStart, double rowSeconds,
                    const TextWidth& width) {
    const double start = rowStart, step = rowTickStep(rowSeconds);
    RowEvents labelled;
    for (RowEvent& event : events) {
        const double along = event.seconds - start;
        // Each event keeps its x and the number of the tick step it falls in: 1,250 seconds into a
        // row with a step of 600 is step 2.
        labelled.along.push_back({stripLeft + stripWidth * along / rowSeconds,
                                  int(std::floor(along / step)), std::move(event)});
    }
    // The page's width is written with its namespace because the parameter `width` hides it here.
    labelled.labelling =
        labelRow(labelled.along, {stripLeft, sheet::width - margin, laneCount},
                 [&](const std::string& text, bool bold) { return width(text, laneSize, bold); });
    return labelled;
}

bool drawRow(PageSketch& sketch, const RollStore& store, const RowSetting& setting, uint64_t row,
             int slot) {
    RowImage image;
    const double start = setting.rowStart(row);
    // Comes before any drawing, so a row that cannot be laid out leaves nothing on the sketch.
    if (!layOutRowFrom(store, setting.facts, start, setting.rowSeconds, dotsPerRow, image))
        return false;
    const double top = rowTop(slot);
    // The paper may cover only part of the row, from dot paperBegin to paperEnd. Both are read
    // now, because the image is moved away below.
    const double paperLeft = stripLeft + stripWidth * image.paperBegin / dotsPerRow;
    const double paperWidth = stripWidth * (image.paperEnd - image.paperBegin) / dotsPerRow;
    // Before the ink, so that the trace lies over the scale lines.
    drawScale(sketch, setting.scale, top, paperLeft, paperWidth);
    sketch.ink(stripLeft, top + stripTop, stripWidth, stripHeight, std::move(image));
    // On a page set by the clock, a row without paper gets neither frame nor scale labels, but
    // keeps its ticks and times.
    if (paperWidth > 0 || !setting.clockFromOrigin)
        sketch.frame(paperLeft, top + stripTop, paperWidth, stripHeight, 0.4, grey);
    if (paperWidth > 0 || !setting.clockFromOrigin) drawScaleLabels(sketch, setting.scale, top);
    drawTimeTicks(sketch, setting, row, top);
    drawStartTimes(sketch, setting, row, slot, top);
    drawEvents(sketch,
               rowEvents(eventsBetween(setting.facts, start, start + setting.rowSeconds,
                                       setting.clock, setting.clockStart()),
                         start, setting.rowSeconds,
                         [&](const std::string& text, double size, bool bold) {
                             return sketch.width(text, size, bold);
                         }),
               top);
    return true;
}
