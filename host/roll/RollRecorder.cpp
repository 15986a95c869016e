#include "host/roll/RollRecorder.h"

#include <array>
#include <span>

namespace {

constexpr int penHome = int(band::penHome), lastPenColumn = int(band::lastPenColumn);

bool isChartMode(const VideoMode& mode) {
    return mode.graphics && mode.width == 640 && mode.height == 200 && mode.bitsPerPixel == 1;
}

// A float that holds exactly one of the whole numbers from..to; nothing otherwise.
std::optional<int> wholeIn(float value, int from, int to) {
    if (!(value >= float(from) && value <= float(to))) return std::nullopt;
    const int whole = int(value);
    if (float(whole) != value) return std::nullopt;
    return whole;
}

} // namespace

std::optional<Pass> nextAdvancePass(Pass pass, float penX) {
    const auto pen = wholeIn(penX, penHome, lastPenColumn);
    if (!pen) return std::nullopt;
    return pass + uint64_t(lastPenColumn + 1 - *pen);
}

void readFinalColumns(const VideoAdapter& video, int step, std::span<ColumnBits> columns) {
    // Read where the adapter keeps the band, as bits, without writing the band back.
    constexpr int lastFinal = penHome - 1;
    video.graphicsMemory().readColumnBits(
        {lastFinal - step + 1, rollFirstScreenRow, lastFinal, rollFirstScreenRow + rollRows - 1},
        columns.first(size_t(step)));
}

bool RollRecorder::open(const std::string& folder, std::string& error, uint64_t keptBlocks) {
    columns.keepNewestBlocks(keptBlocks);
    return columns.open(folder, error);
}

Pass RollRecorder::look(Pass pass, float penX, float scrollStep, const VideoAdapter& video) {
    const auto next = nextAdvancePass(pass, penX);
    if (!next) return pass + 1; // the panel is not drawn yet
    const auto step = wholeIn(scrollStep, 2, 4);
    if (*next == pass + passesPerAdvance && step && *step != 3 && isChartMode(video.mode()) &&
        !failed()) {
        // A new segment where the advances lose their rhythm (a redraw) or change their step.
        if (kept.segments.empty() || kept.segments.back().step != *step ||
            pass != lastAdvance + passesPerAdvance)
            kept.segments.push_back({kept.columns, pass, *step});
        readFinalColumns(video, *step, finalColumns);
        columns.appendColumns(std::span<const ColumnBits>(finalColumns).first(size_t(*step)));
        kept.columns = columns.columns();
        lastAdvance = pass;
    }
    return *next;
}
