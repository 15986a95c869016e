// The benchmarks: the whole recorder, the floor it is measured against, and the parts of one
// paper advance of five samples, for seeing what bounds the whole.
#include "BenchRecorder.h"
#include "display/ChartBand.h"
#include "input/Sampler.h"

#include <benchmark/benchmark.h>
#include <cstring>
#include <vector>

namespace {

void runRecorder(benchmark::State& state, bool convertFrames, VideoShortcuts shortcuts = {}) {
    uint64_t frames = 0;
    for (auto _ : state) {
        Machine machine(bench::recorderConfig(shortcuts));
        machine.dos.setRedirection(true, true);
        bench::BenchHost host(machine, convertFrames);
        machine.setHost(host);
        auto module = std::make_unique<Module>(machine);
        runModuleFor(*module, bench::samplesPerRun);
        frames += host.framesConverted;
    }
    state.SetItemsProcessed(state.iterations() * int64_t(bench::samplesPerRun));
    if (convertFrames) state.counters["frames"] = double(frames) / double(state.iterations());
}

void BM_RecorderUnpaced(benchmark::State& state) {
    runRecorder(state, false);
}
void BM_RecorderWithFrames(benchmark::State& state) {
    runRecorder(state, true);
}
// The reference: every operation on the plane as it comes.
void BM_RecorderPlaneAlone(benchmark::State& state) {
    runRecorder(state, false, planeAlone);
}

// The band moved with memmove alone, once per five samples, on the same plane layout: 73 rows
// of 10 words, each row's 68 bytes moved by one byte.
void BM_BandMemmoveFloor(benchmark::State& state) {
    std::vector<uint64_t> plane(200 * 10 + 2, 0x5555AAAA5555AAAAULL);
    for (auto _ : state) {
        for (int y = 56; y <= 128; ++y) {
            auto* row = reinterpret_cast<uint8_t*>(plane.data() + y * 10);
            std::memmove(row, row + 1, 68);
        }
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * 5); // one advance per five samples
}

// Five passes of the cycle without their drawing: the sample through the port bus and the DSP,
// and the key poll. What the recorder cannot go below.
void BM_PartFivePassesUndrawn(benchmark::State& state) {
    Machine machine(bench::recorderConfig());
    bench::BenchHost host(machine, false);
    machine.setHost(host);
    auto module = std::make_unique<Module>(machine);
    module->state.commandPort = 544 + 12;
    module->state.readPort = 544 + 10;
    module->state.gain = 1;
    for (auto _ : state)
        for (int pass = 0; pass < 5; ++pass) {
            takeSample(*module);
            benchmark::DoNotOptimize(machine.keyboard.pollKey());
        }
    state.SetItemsProcessed(state.iterations() * 5);
}

// The chart screen on its own, its band already kept column by column (one advance made), as
// the recorder finds it at every advance after the first.
struct ChartScreen {
    MachineHost nobody;
    HostLink link{&nobody};
    VideoAdapter video{link, AdapterKind::Vga, VideoShortcuts{}};
    DisplaySurface surface{video};
    ScrollBuffer buffer;
    float tip = 0;

    ChartScreen() {
        surface.selectMode(graphicsMode640x200);
        surface.fillBox(500, 40, 640, 147, 1);
        moveBand();
    }
    void moveBand() {
        surface.captureRect(2, band::top, band::right, band::bottom, buffer);
        surface.pasteRect(0, band::top, buffer, PasteAction::Replace);
    }
    void stripAndMarks() {
        surface.fillBox(band::penHome, band::top, band::right, band::bottom, 10);
        for (const band::MarkRows& mark : band::marks)
            surface.fillBox(band::markLeft, mark.top, band::right, mark.bottom, 0);
    }
    void penArm() {
        const float next = tip + 17.25f > 63.75f ? tip + 17.25f - 63.75f : tip + 17.25f;
        surface.drawLine(band::armPivotX, band::armPivotY, band::armTipX, 60 + tip, 1);
        surface.drawLine(band::armPivotX, band::armPivotY, band::armTipX, 60 + next, 0);
        tip = next;
    }
    void fiveColumns() {
        for (float x = band::penHome; x <= band::lastPenColumn; ++x) {
            surface.drawLine(x, band::columnTop, x, band::columnBottom, 10);
            surface.drawLine(x, 92, x, 60 + x - 500, 0);
        }
    }
    void advance() {
        moveBand();
        stripAndMarks();
        penArm();
        fiveColumns();
    }
};

void BM_PartBandMove(benchmark::State& state) {
    ChartScreen s;
    for (auto _ : state)
        s.moveBand();
    state.SetItemsProcessed(state.iterations() * 5);
}

void BM_PartStripAndMarks(benchmark::State& state) {
    ChartScreen s;
    for (auto _ : state)
        s.stripAndMarks();
    state.SetItemsProcessed(state.iterations() * 5);
}

void BM_PartPenArm(benchmark::State& state) {
    ChartScreen s;
    for (auto _ : state)
        s.penArm();
    state.SetItemsProcessed(state.iterations() * 5);
}

void BM_PartFiveColumns(benchmark::State& state) {
    ChartScreen s;
    for (auto _ : state)
        s.fiveColumns();
    state.SetItemsProcessed(state.iterations() * 5);
}

// The four newest paper columns, read as a roll of the chart would read them after every
// advance: from where the band is kept, with no settling of the plane. A pen column is written
// before each read, so that a read that settled would pay for it every time.
void BM_PartNewestColumns(benchmark::State& state) {
    ChartScreen s;
    std::array<uint8_t, 4 * 73> columns{};
    for (auto _ : state) {
        s.surface.drawLine(band::penHome, band::columnTop, band::penHome, band::columnBottom, 10);
        s.video.graphicsMemory().readColumns({531, 56, 534, 128}, columns);
        benchmark::DoNotOptimize(columns.data());
    }
}

// What any read of the band costs once a pen column has been written: the whole band written
// back into the plane.
void BM_PartSettle(benchmark::State& state) {
    ChartScreen s;
    for (auto _ : state) {
        s.surface.drawLine(band::penHome, band::columnTop, band::penHome, band::columnBottom, 10);
        benchmark::DoNotOptimize(s.video.pixel(0, int(band::top)));
    }
}

// A frame taken at any moment: after an advance, so that the plane first gets the band back.
void BM_FrameAtAnyMoment(benchmark::State& state) {
    ChartScreen s;
    RgbFrame frame;
    for (auto _ : state) {
        s.advance();
        s.video.render(frame);
    }
}

// The same frame when nothing moved since the last one.
void BM_FrameOfAStillScreen(benchmark::State& state) {
    ChartScreen s;
    RgbFrame frame;
    for (auto _ : state)
        s.video.render(frame);
}

} // namespace

BENCHMARK(BM_PartFivePassesUndrawn);
BENCHMARK(BM_PartBandMove);
BENCHMARK(BM_PartStripAndMarks);
BENCHMARK(BM_PartPenArm);
BENCHMARK(BM_PartFiveColumns);
BENCHMARK(BM_PartNewestColumns);
BENCHMARK(BM_PartSettle)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FrameAtAnyMoment)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FrameOfAStillScreen)->Unit(benchmark::kMicrosecond);
// Repeated, and interleaved by the summary's settings, so that the ratios hold on a busy
// machine: the summary takes each one's best.
BENCHMARK(BM_RecorderUnpaced)->Unit(benchmark::kMillisecond)->MinTime(1)->Repetitions(5);
BENCHMARK(BM_RecorderWithFrames)->Unit(benchmark::kMillisecond)->MinTime(1)->Repetitions(3);
BENCHMARK(BM_RecorderPlaneAlone)->Unit(benchmark::kMillisecond)->MinTime(1)->Repetitions(3);
BENCHMARK(BM_BandMemmoveFloor)->MinTime(1)->Repetitions(5);
