/*
 * Decides how a roll is spread over pages and draws one page at a time. planRoll goes first: it
 * counts the rows, tries out the labels of the rows that have marks and, when a mark does not come
 * out whole, builds an index with its field widths and its number of columns. drawRollPage then
 * works from that plan without changing it: pages before rowPages() get rows read from the store,
 * later ones a slice of the index. Planning and drawing must measure text alike and share the same
 * constants, or index entries would run into each other.
 */
#include "host/roll/RollPlan.h"

#include "host/base/LogMetadata.h"
#include "host/roll/PageGeometry.h"
#include "host/roll/RollLayout.h"
#include "host/roll/RowDrawing.h"

#include <algorithm>
#include <cmath>

namespace {

using namespace sheet;

// The index's entries, a line each, from below its title to above the footer.
constexpr double indexSize = 6.5, indexPitch = 8.2, indexFirstBaseline = 64,
                 indexLastBaseline = 562, fieldGap = 8, columnGap = 18;
// The steps that fit between the two baselines, and the first line itself: (562 - 64) / 8.2 is
// 60.7, so 60 steps and 61 entries, the last on baseline 556.
constexpr int entriesPerColumn = int((indexLastBaseline - indexFirstBaseline) / indexPitch) + 1;

std::string pageText(uint64_t page) {
    return "page " + std::to_string(page + 1);
}

// The row a moment falls in, as eventsBetween takes the rows' bounds.
uint64_t rowOf(double seconds, double rowSeconds) {
    // The quotient can round to the wrong side of a row's edge, so the loops below move the row
    // until row * rowSeconds <= seconds < (row + 1) * rowSeconds. With rows of 60 s, 480 s falls
    // in row 8 and 479.9 s in row 7; a time before 0 falls in row 0. `rowSeconds` must be above 0.
    auto row = uint64_t(std::max(0.0, std::floor(seconds / rowSeconds)));
    while (row > 0 && seconds < double(row) * rowSeconds)
        --row;
    while (seconds >= double(row + 1) * rowSeconds)
        ++row;
    return row;
}

// The rows are labelled as drawRow labels them, from the roll's events taken once.
bool everyMarkWhole(const RollFacts& facts, const RollPlan& plan, const TextWidth& width) {
    const std::vector<RowEvent> events =
        eventsBetween(facts, 0, double(plan.rows) * plan.rowSeconds);
    // Each turn takes the run of neighbouring events in one row, from `first` up to `end`, which
    // relies on events in time order. Only a row with a mark is laid out, but then with its other
    // events too, as they are labelled together.
    for (size_t first = 0, end = 0; first < events.size(); first = end) {
        const uint64_t row = rowOf(events[first].seconds, plan.rowSeconds);
        bool marked = false;
        for (end = first; end < events.size() && rowOf(events[end].seconds, plan.rowSeconds) == row;
             ++end)
            marked = marked || events[end].kind == RowEvent::Kind::Mark;
        const std::vector<RowEvent> own(events.begin() + long(first), events.begin() + long(end));
        if (marked && !rowEvents(own, double(row) * plan.rowSeconds, plan.rowSeconds, width)
                           .labelling.marksWhole)
            return false;
    }
    return true;
}

std::vector<IndexEntry> indexOf(const RollFacts& facts, const RollPlan& plan) {
    struct Timed {
        double seconds;
        const RunMark* mark;
    };
    std::vector<Timed> marks;
    for (const RunMark& mark : facts.run.marks) {
        const double at = secondsAtSample(facts, double(mark.pass.sampleIndex()));
        // A mark at or past the end of the last row is on no page, so it gets no entry;
        // everyMarkWhole stops at the same bound.
        if (at < double(plan.rows) * plan.rowSeconds) marks.push_back({at, &mark});
    }
    // Stable, so that marks at the same moment keep their order in the run.
    std::stable_sort(marks.begin(), marks.end(),
                     [](const Timed& a, const Timed& b) { return a.seconds < b.seconds; });
    const RollClock clock(facts.run.start);
    std::vector<IndexEntry> index;
    for (const Timed& timed : marks) {
        const auto reading = clock.at(timed.seconds);
        // With rows of 60 s, a mark at 500 s is in row 8, which is page 1 counted from 0 and
        // listed as "page 2".
        const uint64_t page = rowOf(timed.seconds, plan.rowSeconds) / rollRowsPerPage;
        index.push_back(
            {{std::to_string(index.size() + 1),
              reading ? reading->date + " " + reading->time + " " + reading->offset : "",
              elapsedText(timed.seconds, 0), pageText(page), timed.mark->text}});
    }
    return index;
}

std::string rateAndRange(const RollFacts& facts, double seconds) {
    const double rate = rateAtSample(facts, sampleAtSeconds(facts, seconds));
    // A rate timed by the wall clock is measured: to the whole sample.
    std::string words = facts.run.times.empty()
                            ? rateText(rate) + " samples/s"
                            : rateText(std::round(rate)) + " samples/s measured";
    if (!facts.range.empty()) words += ", input range " + facts.range;
    return words;
}

// `words` from `x` on `baseline`, at `size` or smaller where they would not fit in `room`.
void fittedText(PageSketch& sketch, double x, double baseline, double size, double room,
                const std::string& words) {
    // Width is taken to grow in proportion to size: words 600 wide at size 9, in a room of 500,
    // are drawn at 7.5. Words that fit are not enlarged.
    const double width = sketch.width(words, size, false);
    sketch.text(x, baseline, width > room ? size * room / width : size, false, black, words);
}

// The header: the roll, its start and end, the page; the footer, what is said of the page.
void drawFrame(PageSketch& sketch, const RollFacts& facts, const RollPlan& plan, uint64_t page,
               const std::string& footer) {
    const double titleWidth = sketch.text(margin, headerBaseline, 12, true, black, "chartrec roll");
    const RollClock clock(facts.run.start);
    // The roll ends at the time of its last column, or at 0 while it has no paper.
    const double end = facts.columns > 0 ? paperSeconds(facts, facts.columns - 1) : 0;
    const auto started = clock.at(0), ended = clock.at(end);
    const std::string span = started ? "started " + started->date + " " + started->time + " " +
                                           started->offset + ", ended " + ended->date + " " +
                                           ended->time + " " + ended->offset
                                     : "start not known, ended " + elapsedText(end, 0);
    const std::string of = pageText(page) + " of " + std::to_string(plan.pages());
    // Measured before drawing, as the page number ends at the right margin and the span gets only
    // the room left between it and the title, with a gap of 16 on either side.
    const double ofWidth = sketch.width(of, 9, false);
    sketch.text(width - margin - ofWidth, headerBaseline, 9, false, black, of);
    const double spanLeft = margin + titleWidth + 16;
    fittedText(sketch, spanLeft, headerBaseline, 9, width - margin - ofWidth - 16 - spanLeft,
               span + ", rows of " + rateText(plan.rowSeconds) + " s");
    fittedText(sketch, margin, footerBaseline, footerSize, width - 2 * margin, footer);
}

std::string rowsFooter(const RollFacts& facts, const RollPlan& plan, uint64_t page, bool scaled) {
    // The paper and rate in force where the page starts.
    const double start = double(page * rollRowsPerPage) * plan.rowSeconds;
    // Held to the last column, for a page that starts after the paper ends.
    const uint64_t column = std::min(firstColumnFrom(facts, start), facts.columns - 1);
    std::string footer =
        paperSpeedText(segmentOf(facts, column).step) + ", " + rateAndRange(facts, start);
    if (scaled) footer += "; scale: the input level in full scale (dc:0.5 at +0.5)";
    footer += "; a dot of several columns keeps the ink of each";
    // rowPages() is a count, and so also the number, from 0, of the first index page.
    if (!plan.index.empty()) footer += "; every mark in full from " + pageText(plan.rowPages());
    return footer;
}

void drawIndexPage(PageSketch& sketch, const RollPlan& plan, uint64_t indexPage) {
    const size_t perPage = size_t(entriesPerColumn) * size_t(plan.indexColumns);
    const size_t first = size_t(indexPage) * perPage;
    const size_t end = std::min(plan.index.size(), first + perPage);
    sketch.text(margin, 50, 10, true, black, "Every mark in full, in time order");
    double columnWidth = 0;
    for (const double field : plan.fieldWidths)
        columnWidth += field + fieldGap;
    for (size_t i = first; i < end; ++i) {
        const size_t place = i - first;
        double x = margin + double(place / size_t(entriesPerColumn)) * (columnWidth + columnGap);
        const double baseline =
            indexFirstBaseline + double(place % size_t(entriesPerColumn)) * indexPitch;
        const IndexEntry& entry = plan.index[i];
        for (size_t f = 0; f < entry.fields.size(); ++f) {
            // The number stands right-aligned, the rest from the left of their fields.
            const double shift =
                f == 0 ? plan.fieldWidths[0] - sketch.width(entry.fields[0], indexSize, false) : 0;
            if (!entry.fields[f].empty())
                sketch.text(x + shift, baseline, indexSize, f == 4, f == 4 ? markColour : black,
                            entry.fields[f]);
            // An empty field still takes its width, so that the fields after it stay in line with
            // the other entries.
            x += plan.fieldWidths[f] + fieldGap;
        }
    }
}

} // namespace

uint64_t RollPlan::indexPages() const {
    // Rounded up, and 0 for an empty index: 130 entries in 2 columns, 122 to a page, take 2 pages.
    // `indexColumns` must be at least 1, or this divides by 0.
    const size_t perPage = size_t(entriesPerColumn) * size_t(indexColumns);
    return (index.size() + perPage - 1) / perPage;
}

RollPlan planRoll(const RollFacts& facts, double rowSeconds, const TextWidth& width) {
    RollPlan plan;
    plan.rowSeconds = rowSeconds;
    // Set before the two calls below, which take the end of the last row from the plan.
    plan.rows = rollRowCount(facts, rowSeconds);
    // The index stays empty here, which is what makes indexPages() 0 and keeps the footers from
    // pointing to it.
    if (everyMarkWhole(facts, plan, width)) return plan;
    plan.index = indexOf(facts, plan);
    // The widest of each field over the whole index, so that its pages line up alike. The text,
    // field 4, is measured bold because drawIndexPage draws it bold.
    for (const IndexEntry& entry : plan.index)
        for (size_t f = 0; f < entry.fields.size(); ++f)
            plan.fieldWidths[f] =
                std::max(plan.fieldWidths[f], width(entry.fields[f], indexSize, f == 4));
    double columnWidth = 0;
    for (const double field : plan.fieldWidths)
        columnWidth += field + fieldGap;
    // n columns need only n - 1 gaps, hence the gap added to the room: 700 of room and columns of
    // 341 give 718 / 359 = 2. An entry wider than the page still gets one column. `sheet::` is
    // needed as the parameter `width` hides the page's width.
    plan.indexColumns =
        std::max(1, int((sheet::width - 2 * margin + columnGap) / (columnWidth + columnGap)));
    return plan;
}

bool drawRollPage(PageDrawing& drawing, const RollStore& store, const RollFacts& facts,
                  const RollPlan& plan, uint64_t page, const TextWidth& width) {
    PageSketch sketch(drawing, width);
    if (page >= plan.rowPages()) {
        const uint64_t indexPage = page - plan.rowPages();
        const size_t perPage = size_t(entriesPerColumn) * size_t(plan.indexColumns);
        // Counted from 1 for the reader: of 130 entries at 122 to a page, the second index page
        // says "marks 123 to 130".
        const size_t first = size_t(indexPage) * perPage + 1;
        const size_t last = std::min(plan.index.size(), first - 1 + perPage);
        drawFrame(sketch, facts, plan, page,
                  "marks " + std::to_string(first) + " to " + std::to_string(last) + " of " +
                      std::to_string(plan.index.size()) +
                      ", each with its time by the wall clock and since the start, and its page");
        drawIndexPage(sketch, plan, indexPage);
        return true;
    }
    const RowSetting setting{facts, plan.rowSeconds, RollClock(facts.run.start),
                             scaleTicks(facts.scale)};
    const uint64_t first = page * rollRowsPerPage;
    // The last page may be short: 19 rows leave 3 for page 2, rows 16 to 18.
    const uint64_t rows = std::min<uint64_t>(rollRowsPerPage, plan.rows - first);
    // A failed read ends the page before its header and footer are drawn, with the rows so far
    // already in the drawing.
    for (uint64_t i = 0; i < rows; ++i)
        if (!drawRow(sketch, store, setting, first + i, int(i))) return false;
    drawFrame(sketch, facts, plan, page, rowsFooter(facts, plan, page, !setting.scale.empty()));
    return true;
}
