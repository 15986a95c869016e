// The roll's cost: the recorder's own host, headless and unpaced as chartrec runs it, without
// and with the roll, which calls it at every advance to take the paper made final.
#include "RollBench.h"

#include "BenchRecorder.h"
#include "host/RecorderHost.h"
#include "host/roll/RollRecorder.h"
#include "host/sources/SignalSources.h"

#include <benchmark/benchmark.h>
#include <chrono>
#include <string>

namespace {

// One run; the columns its roll took.
uint64_t runHostOnce(bool withRoll, std::string& error) {
    Machine machine(bench::recorderConfig());
    machine.dos.setRedirection(true, true);
    auto source = openSignalSource("sine:997", {}, error);
    auto module = std::make_unique<Module>(machine);
    RollRecorder roll;
    if (withRoll && !roll.open("/tmp", error)) return 0;
    {
        RecorderHost host(machine, {.input = source->input.get(),
                                    .roll = withRoll ? &roll : nullptr,
                                    .state = &module->state});
        runModuleFor(*module, bench::samplesPerRun);
    }
    return roll.facts().columns;
}

void runHost(benchmark::State& state, bool withRoll) {
    uint64_t columns = 0;
    for (auto _ : state) {
        std::string error;
        columns += runHostOnce(withRoll, error);
        if (!error.empty()) state.SkipWithError(error.c_str());
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(bench::samplesPerRun));
    if (withRoll) state.counters["columns"] = double(columns) / double(state.iterations());
}

// The wall time of one run; 0 when it failed.
double hostRunSeconds(bool withRoll) {
    std::string error;
    const auto start = std::chrono::steady_clock::now();
    runHostOnce(withRoll, error);
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    return error.empty() ? seconds : 0;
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

std::vector<double> rollPairs(int rounds) {
    std::vector<double> ratios;
    for (int round = 0; round < rounds; ++round) {
        double without = 0, with = 0;
        if (round % 2 == 0) {
            without = hostRunSeconds(false);
            with = hostRunSeconds(true);
        } else {
            with = hostRunSeconds(true);
            without = hostRunSeconds(false);
        }
        ratios.push_back(without > 0 && with > 0 ? without / with : 0.0);
    }
    return ratios;
}
