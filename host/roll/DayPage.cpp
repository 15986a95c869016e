#include "host/roll/DayPage.h"

#include "host/base/Durations.h"
#include "host/base/LogMetadata.h"
#include "host/roll/PageGeometry.h"
#include "host/roll/RollLayout.h"
#include "host/roll/RowDrawing.h"

#include <cmath>
#include <ctime>
#include <vector>

namespace {

using namespace sheet;

constexpr double footerRoom = 24;
constexpr InkColour updateColour{0.9, 0.45, 0.0};

// The clock of the day's page: UTC from its midnight.
RollClock utcClock(int64_t midnight) {
    const auto moment = std::time_t(midnight);
    std::tm fields{};
    gmtime_r(&moment, &fields);
    char start[32];
    std::strftime(start, sizeof start, "%Y-%m-%dT%H:%M:%S+00:00", &fields);
    return RollClock(start, RollClock::Rules::Fixed);
}

std::string footerOf(const RollFacts& facts, double origin, double rowSeconds) {
    std::string footer = "rows of " + durationText(rowSeconds) + " from 00:00 UTC";
    const uint64_t column = std::min(firstColumnFrom(facts, std::max(0.0, origin)),
                                     facts.columns == 0 ? 0 : facts.columns - 1);
    if (facts.columns > 0) footer += ", " + paperSpeedText(segmentOf(facts, column).step);
    if (!facts.range.empty()) footer += ", input range " + facts.range;
    if (!facts.scale.empty()) footer += "; scale: the input level in full scale";
    return footer + "; every time on this page is UTC";
}

void drawUpdate(PageSketch& sketch, const RollClock& clock, const DayPageMoment& moment) {
    const double along = *moment.updatedAt - double(moment.midnight);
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
    return int64_t(std::floor(epochSeconds / double(daySeconds))) * daySeconds;
}

std::string utcDateOf(int64_t midnight) {
    return utcClock(midnight).at(0)->date;
}

double dayPageHeight(double rowSeconds) {
    return rowsTop + std::round(double(daySeconds) / rowSeconds) * rowPitch + footerRoom;
}

std::optional<double> newestPaperTime(const RollFacts& facts) {
    const auto start = parseIsoTime(facts.run.start);
    if (!start || facts.columns == 0) return std::nullopt;
    return double(start->epochSeconds) + paperSeconds(facts, facts.columns - 1);
}

bool drawDayPage(PageDrawing& drawing, const RollStore& store, const RollFacts& facts,
                 const DayPageMoment& moment, const TextWidth& width) {
    const DayPaper paper{store, facts};
    return drawDayPage(drawing, std::span(&paper, 1), moment, width);
}

bool drawDayPage(PageDrawing& drawing, std::span<const DayPaper> papers,
                 const DayPageMoment& moment, const TextWidth& width) {
    PageSketch sketch(drawing, width);
    const RollFacts& facts = papers.front().facts;
    const auto originOf = [&](const RollFacts& paper) {
        const auto start = parseIsoTime(paper.run.start);
        return start ? double(moment.midnight - start->epochSeconds) : 0;
    };
    const double origin = originOf(facts);
    const RowSetting setting{
        facts, moment.rowSeconds, utcClock(moment.midnight), scaleTicks(facts.scale), origin, true};
    const auto rows = uint64_t(std::llround(double(daySeconds) / moment.rowSeconds));
    std::vector<RowSetting> settings;
    for (const DayPaper& paper : papers)
        settings.push_back({paper.facts, moment.rowSeconds, setting.clock,
                            scaleTicks(paper.facts.scale), originOf(paper.facts), true});
    // Whether a paper has any of the row: its labels are drawn by the first that has.
    const auto holds = [&](const RowSetting& paper, uint64_t row) {
        if (paper.facts.columns == 0) return false;
        const double start = paper.rowStart(row);
        return paperSeconds(paper.facts, 0) < start + moment.rowSeconds &&
               paperSeconds(paper.facts, paper.facts.columns - 1) >= start;
    };
    for (uint64_t row = 0; row < rows; ++row) {
        size_t labelling = 0;
        while (labelling + 1 < settings.size() && !holds(settings[labelling], row))
            ++labelling;
        if (!holds(settings[labelling], row)) labelling = 0;
        for (size_t i = 0; i < settings.size(); ++i) {
            settings[i].paperOnly = i != labelling;
            settings[i].beside.clear();
            if (i == labelling)
                for (const RowSetting& other : settings)
                    if (&other != &settings[i]) settings[i].beside.push_back(&other);
        }
        // The papers before the labelling one's labels, so that none is drawn over them.
        for (size_t i = 0; i < settings.size(); ++i)
            if (i != labelling && !drawRow(sketch, papers[i].store, settings[i], row, int(row)))
                return false;
        if (!drawRow(sketch, papers[labelling].store, settings[labelling], row, int(row)))
            return false;
    }
    if (moment.updatedAt) drawUpdate(sketch, setting.clock, moment);
    const std::string date = utcDateOf(moment.midnight);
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
