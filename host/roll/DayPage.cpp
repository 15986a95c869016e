/*
 * Lays out one UTC day as a sheet of equal rows, into a PageDrawing that other code turns into a
 * file. Times are handled as seconds from the day's midnight: the clock starts there, and the
 * roll's own start is related to it by one offset. The rows are drawn first, then the mark of the
 * newest paper, the header and the footer. A roll that cannot be read ends the layout early.
 */
#include "host/roll/DayPage.h"

#include "host/base/Durations.h"
#include "host/base/LogMetadata.h"
#include "host/roll/PageGeometry.h"
#include "host/roll/RollLayout.h"
#include "host/roll/RowDrawing.h"

#include <cmath>
#include <ctime>

namespace {

using namespace sheet;

constexpr double footerRoom = 24;
constexpr InkColour updateColour{0.9, 0.45, 0.0};

// The clock of the day's page: UTC from its midnight.
RollClock utcClock(int64_t midnight) {
    // The start is written with a zero offset and the clock set to fixed rules, so `at` takes
    // seconds from this midnight.
    const auto moment = std::time_t(midnight);
    std::tm fields{};
    gmtime_r(&moment, &fields);
    char start[32];
    std::strftime(start, sizeof start, "%Y-%m-%dT%H:%M:%S+00:00", &fields);
    return RollClock(start, RollClock::Rules::Fixed);
}

std::string footerOf(const RollFacts& facts, double origin, double rowSeconds) {
    std::string footer = "rows of " + durationText(rowSeconds) + " from 00:00 UTC";
    // The paper speed is read at the first column on this day, or at the roll's first when it
    // began after midnight (a negative origin). The minimum keeps the column within the roll.
    const uint64_t column = std::min(firstColumnFrom(facts, std::max(0.0, origin)),
                                     facts.columns == 0 ? 0 : facts.columns - 1);
    if (facts.columns > 0) footer += ", " + paperSpeedText(segmentOf(facts, column).step);
    if (!facts.range.empty()) footer += ", input range " + facts.range;
    if (!facts.scale.empty()) footer += "; scale: the input level in full scale";
    return footer + "; every time on this page is UTC";
}

void drawUpdate(PageSketch& sketch, const RollClock& clock, const DayPageMoment& moment) {
    const double along = *moment.updatedAt - double(moment.midnight);
    // With rows of 3600 s, paper 5400 s past midnight falls in row 1, halfway along the strip. The
    // minimum keeps a time at or past the day's end on the last row, 23.
    const auto row = std::min<int64_t>(int64_t(along / moment.rowSeconds),
                                       int64_t(double(daySeconds) / moment.rowSeconds) - 1);
    const double x =
        stripLeft + stripWidth * (along - double(row) * moment.rowSeconds) / moment.rowSeconds;
    const double top = rowTop(int(row));
    sketch.line(x, top + stripTop - 3, x, top + stripTop + stripHeight + 1, 0.8, updateColour);
    const auto reading = clock.at(along);
    sketch.text(margin, top + 43, 7.5, true, updateColour, "updated " + reading->time.substr(0, 5));
}

} // namespace

int64_t utcMidnightOf(double epochSeconds) {
    // The floor matters before 1970: -1 gives -86400, where truncation would give 0.
    return int64_t(std::floor(epochSeconds / double(daySeconds))) * daySeconds;
}

std::string utcDateOf(int64_t midnight) {
    return utcClock(midnight).at(0)->date;
}

double dayPageHeight(double rowSeconds) {
    // Rounding makes the row count whole when the division comes out slightly off.
    return rowsTop + std::round(double(daySeconds) / rowSeconds) * rowPitch + footerRoom;
}

std::optional<double> newestPaperTime(const RollFacts& facts) {
    const auto start = parseIsoTime(facts.run.start);
    // Checked for zero first, since `columns - 1` is unsigned and would wrap.
    if (!start || facts.columns == 0) return std::nullopt;
    return double(start->epochSeconds) + paperSeconds(facts, facts.columns - 1);
}

bool drawDayPage(PageDrawing& drawing, const RollStore& store, const RollFacts& facts,
                 const DayPageMoment& moment, const TextWidth& width) {
    PageSketch sketch(drawing, width);
    const auto start = parseIsoTime(facts.run.start);
    // Seconds from the roll's start to this midnight: 7200 for a run begun at 22:00 the day
    // before, -3600 for one begun at 01:00 on the day. An unknown start gives 0, as if the roll
    // began at midnight.
    const double origin = start ? double(moment.midnight - start->epochSeconds) : 0;
    const RowSetting setting{
        facts, moment.rowSeconds, utcClock(moment.midnight), scaleTicks(facts.scale), origin, true};
    const auto rows = uint64_t(std::llround(double(daySeconds) / moment.rowSeconds));
    for (uint64_t row = 0; row < rows; ++row)
        if (!drawRow(sketch, store, setting, row, int(row))) return false;
    // Drawn after the rows, because the drawing is painted in order and the mark has to lie on
    // top.
    if (moment.updatedAt) drawUpdate(sketch, setting.clock, moment);
    const std::string date = utcDateOf(moment.midnight);
    // The title's measured width places the state text 16 points to its right.
    const double titleWidth =
        sketch.text(margin, headerBaseline, 12, true, black, "chartrec " + date + " UTC");
    std::string state = "the whole day";
    if (moment.updatedAt) {
        const auto reading = setting.clock.at(*moment.updatedAt - double(moment.midnight));
        state = "updated " + reading->time + " UTC, drawn again as the day goes on";
    }
    sketch.text(margin + titleWidth + 16, headerBaseline, 9, false,
                moment.updatedAt ? updateColour : black, state);
    const double height = dayPageHeight(moment.rowSeconds);
    sketch.text(margin, height - 12, footerSize, false, black,
                footerOf(facts, origin, moment.rowSeconds));
    return true;
}
