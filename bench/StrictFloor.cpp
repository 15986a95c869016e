// The strict floor: a recorder that did nothing but move its band. A 640x200 plane of one bit a
// pixel, fixed in size, its 541x73 band moved one byte left by memmove once per five samples;
// built at -O2 in a file of its own, so that the build's own options do not lower it.
#include <array>
#include <benchmark/benchmark.h>
#include <cstdint>
#include <cstring>

namespace {

constexpr int bytesPerRow = 80, bandTop = 56, bandBottom = 128, bandBytes = 68;

void BM_StrictFloor(benchmark::State& state) {
    std::array<uint8_t, 200 * bytesPerRow> plane;
    plane.fill(0x55);
    for (auto _ : state) {
        for (int y = bandTop; y <= bandBottom; ++y) {
            uint8_t* row = plane.data() + y * bytesPerRow;
            std::memmove(row, row + 1, bandBytes);
        }
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * 5); // one advance per five samples
}

} // namespace

BENCHMARK(BM_StrictFloor)->MinTime(1)->Repetitions(5);
