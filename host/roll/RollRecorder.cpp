#include "host/roll/RollRecorder.h"

namespace {

constexpr int penHome = 535, lastPenColumn = 539;
constexpr int passesPerAdvance = 5;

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

std::optional<uint64_t> nextAdvancePass(uint64_t pass, float penX) {
    const auto pen = wholeIn(penX, penHome, lastPenColumn);
    if (!pen) return std::nullopt;
    return pass + uint64_t(lastPenColumn + 1 - *pen);
}

void readFinalColumns(const VideoAdapter& video, int step, RollRowBits& bits) {
    // Columns 531 .. 534 lie in the row's ninth word (pixels 512 .. 575).
    constexpr int word = 512 / 64, lastFinal = penHome - 1;
    constexpr int shift = 63 - (lastFinal - 512); // puts column 534 at bit 0
    for (int row = 0; row < rollRows; ++row) {
        const uint64_t paper = video.planeRow(rollFirstScreenRow + row)[word] >> shift;
        const auto columns = unsigned(~paper & ((1u << step) - 1)); // ink is attribute 0
        bits[size_t(row)] = uint8_t(columns << (8 - step));
    }
}

bool RollRecorder::open(const std::string& folder, std::string& error, uint64_t keptBlocks) {
    columns.keepNewestBlocks(keptBlocks);
    return columns.open(folder, error);
}

uint64_t RollRecorder::look(uint64_t pass, float penX, float scrollStep,
                            const VideoAdapter& video) {
    const auto next = nextAdvancePass(pass, penX);
    if (!next) return pass + 1; // the panel is not drawn yet
    const auto step = wholeIn(scrollStep, 2, 4);
    if (*next - pass == passesPerAdvance && step && *step != 3 && isChartMode(video.mode()) &&
        !failed()) {
        // A new segment where the advances lose their rhythm (a redraw) or change their step.
        if (kept.segments.empty() || kept.segments.back().step != *step ||
            pass != lastAdvance + passesPerAdvance)
            kept.segments.push_back({kept.columns, pass, *step});
        RollRowBits bits;
        readFinalColumns(video, *step, bits);
        columns.append(bits, *step);
        kept.columns = columns.columns();
        lastAdvance = pass;
    }
    return *next;
}
