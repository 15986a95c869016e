// The strict floor: a recorder that did nothing but move its band. A 640x200 plane of one bit a
// pixel, fixed in size, its 541x73 band moved one byte left by memmove once per five samples;
// built at -O2 in a file of its own, so that the build's own options do not lower it.
#include "StrictFloor.h"

#include <algorithm>
#include <array>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdint>
#include <cstring>

namespace {

constexpr int bytesPerRow = 80, bandTop = 56, bandBottom = 128, bandBytes = 68;
constexpr int samplesPerAdvance = 5;

struct Plane {
    std::array<uint8_t, 200 * bytesPerRow> bytes;
    Plane() { bytes.fill(0x55); }
    void advance() {
        for (int y = bandTop; y <= bandBottom; ++y) {
            uint8_t* row = bytes.data() + y * bytesPerRow;
            std::memmove(row, row + 1, bandBytes);
        }
        benchmark::ClobberMemory();
    }
};

void BM_StrictFloor(benchmark::State& state) {
    Plane plane;
    for (auto _ : state)
        plane.advance();
    state.SetItemsProcessed(state.iterations() * samplesPerAdvance);
}

} // namespace

BENCHMARK(BM_StrictFloor)->MinTime(1)->Repetitions(5);

double strictFloorRate(double seconds) {
    using Clock = std::chrono::steady_clock;
    constexpr int advancesPerStretch = 200'000;
    Plane plane;
    double best = 0;
    for (double spent = 0; spent < seconds;) {
        const auto start = Clock::now();
        for (int advance = 0; advance < advancesPerStretch; ++advance)
            plane.advance();
        const double took = std::chrono::duration<double>(Clock::now() - start).count();
        spent += took;
        if (took > 0) best = std::max(best, advancesPerStretch * samplesPerAdvance / took);
    }
    return best;
}
