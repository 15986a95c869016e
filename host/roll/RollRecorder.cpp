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

// Eight roll rows at a time: byte i of spread[b] is bit i of b, so a column's eight bits become
// the eight rows' bytes at once.
constexpr auto spread = [] {
    std::array<uint64_t, 256> table{};
    for (size_t byte = 0; byte < 256; ++byte)
        for (size_t bit = 0; bit < 8; ++bit)
            table[byte] |= uint64_t((byte >> bit) & 1) << (8 * bit);
    return table;
}();

void readFinalColumns(const VideoAdapter& video, int step, RollRowBits& bits) {
    // Read where the adapter keeps the band, as bits, without writing the band back.
    constexpr int lastFinal = penHome - 1, groups = (rollRows + 7) / 8;
    std::array<ColumnBits, 4> columns{};
    video.graphicsMemory().readColumnBits(
        {lastFinal - step + 1, rollFirstScreenRow, lastFinal, rollFirstScreenRow + rollRows - 1},
        std::span<ColumnBits>(columns.data(), size_t(step)));
    std::array<uint64_t, groups> rows{}; // byte i of rows[g]: roll row 8g + i
    for (int k = 0; k < step; ++k) {
        const std::array<uint64_t, 2> words{columns[size_t(k)].low, columns[size_t(k)].high};
        for (int g = 0; g < groups; ++g) {
            const auto paper = unsigned(words[size_t(g / 8)] >> (8 * (g % 8))) & 0xFF;
            // Ink is attribute 0; the oldest column takes the highest bit of each row's byte.
            rows[size_t(g)] |= spread[~paper & 0xFF] << (7 - k);
        }
    }
    for (int row = 0; row < rollRows; ++row)
        bits[size_t(row)] = uint8_t(rows[size_t(row / 8)] >> (8 * (row % 8)));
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
        RollRowBits bits;
        readFinalColumns(video, *step, bits);
        columns.append(bits, *step);
        kept.columns = columns.columns();
        lastAdvance = pass;
    }
    return *next;
}
