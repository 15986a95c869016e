// The roll's cost: the recorder's own host, headless and unpaced as chartrec runs it, without
// and with the roll, which calls it at every advance to take the paper made final.
#include "BenchRecorder.h"
#include "host/RecorderHost.h"
#include "host/roll/RollRecorder.h"
#include "host/sources/SignalSources.h"

#include <benchmark/benchmark.h>

namespace {

void runHost(benchmark::State& state, bool withRoll) {
    uint64_t columns = 0;
    for (auto _ : state) {
        Machine machine(bench::recorderConfig());
        machine.dos.setRedirection(true, true);
        std::string error;
        auto source = openSignalSource("sine:997", {}, error);
        auto module = std::make_unique<Module>(machine);
        RollRecorder roll;
        if (withRoll && !roll.open("/tmp", error)) state.SkipWithError(error.c_str());
        {
            RecorderHost host(machine, {.input = source->input.get(),
                                        .roll = withRoll ? &roll : nullptr,
                                        .state = &module->state});
            runModuleFor(*module, bench::samplesPerRun);
        }
        columns += roll.facts().columns;
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(bench::samplesPerRun));
    if (withRoll) state.counters["columns"] = double(columns) / double(state.iterations());
}

void BM_HostUnpaced(benchmark::State& state) {
    runHost(state, false);
}
void BM_HostWithRoll(benchmark::State& state) {
    runHost(state, true);
}

} // namespace

BENCHMARK(BM_HostUnpaced)->Unit(benchmark::kMillisecond)->MinTime(1)->Repetitions(3);
BENCHMARK(BM_HostWithRoll)->Unit(benchmark::kMillisecond)->MinTime(1)->Repetitions(3);
