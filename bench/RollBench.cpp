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

// One run: the columns its roll took, and its wall time from the moment its roll's file is made
// (a user's run makes it once, however long the run) to the end, that file closed and its pages
// given back (which the roll's length pays for). The machine's making is timed for both.
struct HostRun {
    uint64_t columns = 0;
    double seconds = 0;
};

HostRun runHostOnce(bool withRoll, std::string& error) {
    using Clock = std::chrono::steady_clock;
    Clock::time_point start;
    uint64_t columns = 0;
    {
        RollRecorder roll;
        if (withRoll && !roll.open("/tmp", error)) return {};
        start = Clock::now();
        Machine machine(bench::recorderConfig());
        machine.dos.setRedirection(true, true);
        auto source = openSignalSource("sine:997", {}, error);
        auto module = std::make_unique<Module>(machine);
        {
            RecorderHost host(machine, {.input = source->input.get(),
                                        .roll = withRoll ? &roll : nullptr,
                                        .state = &module->state});
            runModuleFor(*module, bench::samplesPerRun);
        }
        columns = roll.facts().columns;
    }
    return {columns, std::chrono::duration<double>(Clock::now() - start).count()};
}

void runHost(benchmark::State& state, bool withRoll) {
    uint64_t columns = 0;
    for (auto _ : state) {
        std::string error;
        columns += runHostOnce(withRoll, error).columns;
        if (!error.empty()) state.SkipWithError(error.c_str());
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(bench::samplesPerRun));
    if (withRoll) state.counters["columns"] = double(columns) / double(state.iterations());
}

// The wall time of one run; 0 when it failed.
double hostRunSeconds(bool withRoll) {
    std::string error;
    const HostRun run = runHostOnce(withRoll, error);
    return error.empty() ? run.seconds : 0;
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
