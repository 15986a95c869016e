/*
 * Handles the passes that look() cannot settle by itself: works out when the paper next advances
 * and, if it has just advanced, puts the newly final columns on the roll. Doing so sets `rhythm`,
 * `lastAdvance` and `finalColumns`, the state by which look() recognises the next advance and
 * takes it without coming here.
 */
#include "host/roll/RollRecorder.h"

#include <algorithm>
#include <array>
#include <span>

namespace {

constexpr int lastPenColumn = int(band::lastPenColumn);

bool isChartMode(const VideoMode& mode) {
    return mode.graphics && mode.width == 640 && mode.height == 200 && mode.bitsPerPixel == 1;
}

// A float that holds exactly one of the whole numbers from..to; nothing otherwise.
std::optional<int> wholeIn(float value, int from, int to) {
    // Written as a negated test so that NaN is refused too, and made before the conversion, which
    // is undefined for values an int cannot hold.
    if (!(value >= float(from) && value <= float(to))) return std::nullopt;
    const int whole = int(value);
    if (float(whole) != value) return std::nullopt;
    return whole;
}

} // namespace

std::optional<Pass> nextAdvancePass(Pass pass, float penX) {
    const auto pen = wholeIn(penX, rollPenHome, lastPenColumn);
    if (!pen) return std::nullopt;
    // Pen 535 gives 5 passes to go, 539 gives 1.
    return pass + uint64_t(lastPenColumn + 1 - *pen);
}

bool RollRecorder::open(const std::string& folder, std::string& error, uint64_t keptBlocks) {
    columns.keepNewestBlocks(keptBlocks);
    return columns.open(folder, error);
}

Pass RollRecorder::lookOutOfRhythm(Pass pass, float penX, float scrollStep,
                                   const VideoAdapter& video) {
    const auto next = nextAdvancePass(pass, penX);
    if (!next) return pass + 1; // the panel is not drawn yet
    const auto step = wholeIn(scrollStep, 2, 4);
    // A full advance still to go means the pen is home, so this pass moved the paper. Step 3 lies
    // within the range but is not taken.
    if (*next == pass + passesPerAdvance && step && *step != 3 && isChartMode(video.mode()) &&
        !failed()) {
        // A new segment where the advances lose their rhythm (a redraw) or change their step.
        if (kept.segments.empty() || kept.segments.back().step != *step ||
            pass != lastAdvance + passesPerAdvance)
            kept.segments.push_back({kept.columns, pass, *step});
        // The segment above is added before take(), as it starts at the column count from before
        // this advance.
        rhythm = float(*step);
        take(pass, *step, video);
    }
    return *next;
}

void RollRecorder::take(Pass pass, int step, const VideoAdapter& video) {
    constexpr int lastFinal = rollPenHome - 1;
    const GraphicsMemory& memory = video.graphicsMemory();
    // The view starts at the first final column, 533 for step 2 or 531 for step 4, but spans
    // `maxAdvance` columns for both, because takeKept copies that many.
    finalColumns = memory.keptColumnsView(
        {lastFinal - step + 1, rollFirstScreenRow, lastFinal, rollFirstScreenRow + rollRows - 1},
        size_t(RollStore::maxAdvance));
    if (const ColumnBits* band = memory.keptColumns(finalColumns))
        takeKept(pass, step, band);
    else
        takeRead(pass, step, video);
}

void RollRecorder::takeRead(Pass pass, int step, const VideoAdapter& video) {
    // The step is a template argument, so each size needs its own call; lookOutOfRhythm lets only
    // 2 and 4 through.
    if (step == 2)
        columns.appendRead(2, [&](std::span<ColumnBits> out) { readFinalColumns<2>(video, out); });
    else
        columns.appendRead(4, [&](std::span<ColumnBits> out) { readFinalColumns<4>(video, out); });
    kept.columns = columns.columns();
    lastAdvance = pass;
}
