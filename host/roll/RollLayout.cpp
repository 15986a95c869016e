/*
 * Lays the roll out in rows of fixed duration and gathers what to write on them. layOutRowFrom
 * finds a row's columns by their paper time, draws their ink onto dots and then fills the dots
 * that got no column. eventsBetween collects speed changes, rate changes and marks for a stretch
 * of time. Both take a stretch as from its start to just before its end, so a column or event on a
 * boundary goes to the later row. The text helpers turn seconds into elapsed or wall-clock time.
 */
#include "host/roll/RollLayout.h"

#include "host/base/LogMetadata.h"
#include "host/roll/RollClock.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

uint64_t rollRowCount(const RollFacts& facts, double rowSeconds) {
    if (facts.columns == 0) return 0;
    const double last = paperSeconds(facts, facts.columns - 1);
    // A last column at 59.9 seconds with 60 a row gives one row; at exactly 60 it gives two, as
    // that column opens the second. `rowSeconds` must be above zero.
    return uint64_t(std::floor(last / rowSeconds)) + 1;
}

namespace {

void setInk(std::vector<uint8_t>& bits, size_t stride, int row, int x) {
    // Dot 10 is byte 1, bit 0x20. Ink is only ever added, so several columns on one dot merge into
    // their envelope.
    bits[size_t(row) * stride + size_t(x / 8)] |= uint8_t(0x80 >> (x % 8));
}

} // namespace

bool layOutRow(const RollStore& store, const RollFacts& facts, uint64_t row, double rowSeconds,
               int width, RowImage& image) {
    return layOutRowFrom(store, facts, double(row) * rowSeconds, rowSeconds, width, image);
}

// On false the image is left partly drawn and must not be used.
bool layOutRowFrom(const RollStore& store, const RollFacts& facts, double start, double rowSeconds,
                   int width, RowImage& image) {
    image.width = width;
    // Needs the width set first, as stride() comes from it. Assigning zeros also wipes the ink of
    // an earlier row when the caller reuses the image.
    image.bits.assign(image.stride() * rollRows, 0);
    image.mostPerDot = 0;
    const uint64_t first = firstColumnFrom(facts, start);
    const uint64_t end = firstColumnFrom(facts, start + rowSeconds);
    image.columns = end - first;
    std::vector<uint32_t> perDot(size_t(width), 0);
    // A chunk of columns at a time: their dots, then each roll row's ink onto those dots.
    constexpr uint64_t chunk = RollStore::blockColumns;
    std::vector<int> dots;
    std::vector<uint8_t> rowBits;
    for (uint64_t from = first; from < end; from += chunk) {
        const uint64_t count = std::min(chunk, end - from);
        dots.resize(size_t(count));
        for (uint64_t k = 0; k < count; ++k) {
            const double along = (paperSeconds(facts, from + k) - start) / rowSeconds;
            const double dot = std::floor(along * width);
            // A column halfway along a row of 1000 dots goes to dot 500. The clamp holds a result
            // that rounding has pushed to `width` on the last dot, so it stays a valid index into
            // perDot.
            dots[size_t(k)] = dot < 0 ? 0 : dot >= width ? width - 1 : int(dot);
            ++perDot[size_t(dots[size_t(k)])];
        }
        rowBits.resize(size_t((count + 7) / 8));
        for (int y = 0; y < rollRows; ++y) {
            // The dots are worked out once a chunk and used again for every roll row. The columns
            // come packed with the first in the top bit, whatever `from` is.
            if (!store.readRow(y, from, count, rowBits.data())) return false;
            for (uint64_t k = 0; k < count; ++k)
                if ((rowBits[size_t(k / 8)] >> (7 - k % 8)) & 1)
                    setInk(image.bits, image.stride(), y, dots[size_t(k)]);
        }
    }
    // Dots no column fell on show the paper before them: the last column of an earlier dot, or
    // of the row before. The paper ends with the roll's last column.
    const bool lastRow = end == facts.columns;
    int lastFilled = -1, firstFilled = -1;
    for (int x = 0; x < width; ++x)
        if (perDot[size_t(x)] > 0) {
            lastFilled = x;
            if (firstFilled < 0) firstFilled = x;
        }
    // In the roll's last row the paper stops one dot past the last column; with no column in that
    // row it is 0, no paper at all.
    image.paperEnd = lastRow ? lastFilled + 1 : width;
    // A row from before the run has paper from the roll's first column on, or none.
    image.paperBegin = 0;
    // Dots before the first column stay without paper, and the fill below starts at that column. A
    // row wholly before the run has none, so its end is drawn back to 0 as well.
    if (start < 0 && first == 0) {
        image.paperBegin = std::max(firstFilled, 0);
        if (firstFilled < 0) image.paperEnd = 0;
    }
    // The ink of the column just before this row, for a gap at the row's left edge. It stays blank
    // when the row starts with the roll's first column.
    std::vector<uint8_t> before(rollRows, 0);
    if (first > 0)
        for (int y = 0; y < rollRows; ++y) {
            uint8_t bit = 0;
            if (!store.readRow(y, first - 1, 1, &bit)) return false;
            before[size_t(y)] = bit >> 7;
        }
    // Must run left to right: each empty dot copies its left neighbour, which may itself have just
    // been filled. With columns on dots 3 and 6, dot 4 copies 3 and dot 5 copies 4.
    for (int x = image.paperBegin; x < image.paperEnd; ++x) {
        image.mostPerDot = std::max(image.mostPerDot, int(perDot[size_t(x)]));
        if (perDot[size_t(x)] > 0) continue;
        for (int y = 0; y < rollRows; ++y) {
            const bool ink = x == 0 ? before[size_t(y)] != 0 : image.ink(x - 1, y);
            if (ink) setInk(image.bits, image.stride(), y, x);
        }
    }
    return true;
}

std::string paperSpeedText(int step) {
    return step == 4 ? "fast paper" : "slow paper";
}

std::vector<RowEvent> eventsBetween(const RollFacts& facts, double from, double to) {
    return eventsBetween(facts, from, to, RollClock(facts.run.start), 0);
}

std::vector<RowEvent> eventsBetween(const RollFacts& facts, double from, double to,
                                    const RollClock& clock, double clockStart) {
    std::vector<RowEvent> events;
    const auto inside = [&](double seconds) { return seconds >= from && seconds < to; };
    // Starts at 1 because the first segment is the roll's beginning, not a change of speed.
    for (size_t i = 1; i < facts.segments.size(); ++i) {
        const RollSegment& segment = facts.segments[i];
        const double at = paperSeconds(facts, segment.firstColumn);
        if (inside(at))
            events.push_back({RowEvent::Kind::PaperSpeed, at, paperSpeedText(segment.step)});
    }
    for (const RateChange& change : facts.run.rateChanges) {
        const double at = secondsAtSample(facts, double(change.fromSample));
        if (inside(at))
            events.push_back(
                {RowEvent::Kind::Rate, at, "rate " + rateText(change.samplesPerSecond) + "/s"});
    }
    for (const RunMark& mark : facts.run.marks) {
        const double at = secondsAtSample(facts, double(mark.pass.sampleIndex()));
        if (!inside(at)) continue;
        // Shifts run time to the clock's own start: with a midnight 3600 seconds before the run,
        // `clockStart` is -3600 and a mark at 60 is read at 3660. Without a known clock the mark
        // shows its time since the run's start.
        const auto reading = clock.at(at - clockStart);
        events.push_back({RowEvent::Kind::Mark, at,
                          mark.text + " " + (reading ? reading->time : elapsedText(at))});
    }
    // Stable, so events at the same moment keep the order they were gathered in: paper speed,
    // rate, mark.
    std::stable_sort(events.begin(), events.end(),
                     [](const RowEvent& a, const RowEvent& b) { return a.seconds < b.seconds; });
    return events;
}

std::string elapsedText(double seconds) {
    // Rounds to tenths before splitting, so that 59.96 carries over to +0:01:00 instead of showing
    // 60 seconds. Negative times count as 0.
    const double tenths = std::round(std::max(0.0, seconds) * 10);
    // The cap keeps the value within what the cast to an integer can hold.
    const auto whole = static_cast<unsigned long long>(std::min(tenths, 1e15) / 10);
    const int tenth = int(std::fmod(tenths, 10));
    char text[48];
    if (tenth == 0)
        std::snprintf(text, sizeof text, "+%llu:%02llu:%02llu", whole / 3600, whole / 60 % 60,
                      whole % 60);
    else
        std::snprintf(text, sizeof text, "+%llu:%02llu:%02llu.%d", whole / 3600, whole / 60 % 60,
                      whole % 60, tenth);
    return text;
}

std::string wallClockText(const RollFacts& facts, double seconds, bool withDate) {
    const auto moment = parseIsoTime(facts.run.start);
    if (!moment) return {};
    return clockText(*moment, seconds, withDate);
}
