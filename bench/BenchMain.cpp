// Runs the benchmarks, then prints every figure with its target beside it, met or missed:
//   the recorder, unpaced and headless, against the strict floor measured in the same run
//   varn as a user runs it on noise, with and without --rate max, each run against the strict
//   floor measured right before it
//   the recorder against the memmove floor of the benchmarks' own build
//   the same with the window's conversion of frames to RGB, 60 a second of emulated time
//   wall time and peak memory of a 10-million-sample headless run of varn on noise
//   allocations while the recorder runs, and the cost of a frame taken at any moment
//   the recorder's own host without and with the roll, and making a day's roll from its log
//   (varn with the roll as a strip, its export included, for comparison)
#include "BenchRecorder.h"
#include "RollBench.h"
#include "StrictFloor.h"
#include "VarnRuns.h"
#include "support/CountedAllocations.h"

#include <algorithm>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace {

// Keeps each benchmark's best figures over its repetitions: the least disturbed run.
class BestRuns final : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            if (run.run_type != Run::RT_Iteration || run.iterations == 0) continue;
            std::string name = run.benchmark_name();
            name = name.substr(0, name.find('/'));
            const auto items = run.counters.find("items_per_second");
            if (items != run.counters.end())
                rate[name] = std::max(rate[name], double(items->second));
            const double seconds = run.cpu_accumulated_time / double(run.iterations);
            const auto known = secondsEach.find(name);
            if (known == secondsEach.end() || seconds < known->second) secondsEach[name] = seconds;
        }
    }
    std::map<std::string, double> rate;
    std::map<std::string, double> secondsEach;
};

// The allocations of a recorder run converting frames, from its 1,000th sample to its last.
class AllocationWatch final : public bench::BenchHost {
public:
    explicit AllocationWatch(Machine& machine) : BenchHost(machine, true) {}
    uint64_t beforeKeyPoll(uint64_t sample) override {
        if (sample == first) before = allocationsSoFar();
        if (sample == last) after = allocationsSoFar();
        const uint64_t next = BenchHost::beforeKeyPoll(sample);
        return sample < first ? std::min(next, first) : std::min(next, last);
    }
    static constexpr uint64_t first = 1000, last = bench::samplesPerRun;
    uint64_t before = 0, after = 0;
};

uint64_t allocationsWhileRecording() {
    Machine machine(bench::recorderConfig());
    machine.dos.setRedirection(true, true);
    AllocationWatch watch(machine);
    machine.setHost(watch);
    auto module = std::make_unique<Module>(machine);
    runModuleFor(*module, AllocationWatch::last);
    return watch.after - watch.before;
}

void printLine(const char* figure, const std::string& measured, const std::string& target,
               const char* verdict) {
    std::printf("  %-48s %-40s %-34s %s\n", figure, measured.c_str(), target.c_str(), verdict);
}
const char* verdict(bool met) {
    return met ? "met" : "MISSED";
}

std::string format(const char* pattern, double a, double b = 0, double c = 0, double d = 0) {
    char text[96];
    std::snprintf(text, sizeof text, pattern, a, b, c, d);
    return text;
}

} // namespace

int main(int argc, char** argv) {
    // Repetitions in random order, so that a busy spell of the machine does not fall on one
    // benchmark alone; later arguments may say otherwise.
    std::vector<char*> arguments{argv[0]};
    std::string interleave = "--benchmark_enable_random_interleaving=true";
    arguments.push_back(interleave.data());
    arguments.insert(arguments.end(), argv + 1, argv + argc);
    int count = int(arguments.size());
    benchmark::Initialize(&count, arguments.data());
    BestRuns best;
    benchmark::RunSpecifiedBenchmarks(&best);
    const auto rate = [&](const char* name) { return best.rate[name]; };
    const auto seconds = [&](const char* name) { return best.secondsEach[name]; };
    const double recorder = rate("BM_RecorderUnpaced"), floor = rate("BM_BandMemmoveFloor");
    const double strict = rate("BM_StrictFloor");
    const double withFrames = rate("BM_RecorderWithFrames");
    const double plain = rate("BM_RecorderPlaneAlone");
    const double frame = seconds("BM_FrameAtAnyMoment");
    const double columns = seconds("BM_PartNewestColumns"), settle = seconds("BM_PartSettle");
    const double host = rate("BM_HostUnpaced"), withRoll = rate("BM_HostWithRoll");
    const PairedRounds paired = pairedWithTheFloor();
    const std::vector<double> withRollPairs = rollPairs(21);
    const VarnRun& varn = paired.quickestNoise;
    const double varnPeak = timeVarn({}, Peak::Measured).peakMegabytes;
    const VarnRun varnRoll = bestVarnWithRoll();
    const uint64_t allocated = allocationsWhileRecording();
    const VarnRun day = timeDayRoll();

    std::printf("\nSummary (one core; the best of each benchmark's runs, compared within this "
                "run)\n");
    printLine("figure", "measured", "target", "");
    // A figure whose benchmarks were left out (a filter) is not judged.
    const auto judged = [](bool measured, bool met) { return measured ? verdict(met) : "not run"; };
    const auto againstStrict = [&](const char* figure, double measured) {
        printLine(figure,
                  format("%.2fx (%.1f against %.1f M samples/s)", measured / strict, measured / 1e6,
                         strict / 1e6),
                  ">= 1.0x, aiming at 1.5x",
                  judged(measured > 0 && strict > 0, measured >= strict));
    };
    againstStrict("recorder, unpaced, headless, vs strict floor", recorder);
    const auto pairedAgainstStrict = [&](const char* figure, const std::vector<double>& ratios) {
        const Spread spread = spreadOf(ratios);
        printLine(figure,
                  format("%.2fx (median of %.0f pairs, %.2f-%.2f)", spread.median,
                         double(ratios.size()), spread.lowest, spread.highest),
                  ">= 1.0x, aiming at 1.5x",
                  paired.failed ? "FAILED" : verdict(spread.median >= 1));
    };
    pairedAgainstStrict("varn, noise, 10 M samples, vs strict floor", paired.noise);
    pairedAgainstStrict("the same with --rate max", paired.rateMax);
    printLine("the recorder vs the benchmarks' memmove floor",
              format("%.2fx (%.1f M samples/s)", recorder / floor, floor / 1e6), ">= 1.0x",
              judged(recorder > 0 && floor > 0, recorder >= floor));
    printLine("the same, frames to RGB at 60/s",
              format("%.2fx (%.1f M samples/s)", withFrames / floor, withFrames / 1e6), ">= 1.0x",
              judged(withFrames > 0 && floor > 0, withFrames >= floor));
    printLine("the plane alone (no shortcuts), for comparison",
              format("%.2fx (%.1f M samples/s)", plain / floor, plain / 1e6),
              format("the shortcuts %.1f times it", recorder / plain), "");
    printLine("varn, headless, 10 million samples of noise", format("%.2f s", varn.seconds),
              "< 1 s", verdict(varn.exitCode == 0 && varn.seconds < 1));
    // For comparison: the whole run, with the strip's export at its end.
    printLine(
        "the same with the roll as a strip, exported",
        format("%.2f s (%.2f times without)", varnRoll.seconds, varnRoll.seconds / varn.seconds),
        "", varnRoll.exitCode == 0 ? "" : "FAILED");
    printLine("peak memory of such a run", format("%.1f MB", varnPeak), "< 20 MB",
              verdict(varnPeak > 0 && varnPeak < 20));
    printLine("allocations over 999,000 samples",
              format("%.0f (frames converted at 60/s)", double(allocated)), "none",
              verdict(allocated == 0));
    printLine("a frame taken at any moment",
              format("%.0f us (%.2f%% of a core at 60/s)", frame * 1e6, frame * 60 * 100),
              "<= 330 us (2% of a core at 60/s)", judged(frame > 0, frame <= 330e-6));
    printLine("4 newest paper columns read after a write", format("%.2f us", columns * 1e6),
              format("< 1/10 of a settle (%.1f us)", settle * 1e6),
              judged(columns > 0 && settle > 0, columns * 10 < settle));
    const Spread rollSpread = spreadOf(withRollPairs);
    printLine("the recorder's host with the roll, vs without",
              format("%.3f (median of %.0f pairs, %.3f-%.3f)", rollSpread.median,
                     double(withRollPairs.size()), rollSpread.lowest, rollSpread.highest),
              ">= 0.91 (a tenth more time at most)",
              verdict(rollSpread.lowest > 0 && rollSpread.median * 1.1 >= 1));
    printLine(
        "  the two benchmarks' best runs, for comparison",
        format("%.3f (%.1f against %.1f M samples/s)", withRoll / host, withRoll / 1e6, host / 1e6),
        "", "");
    printLine("a day's roll (PDF) from its WAV log",
              format("%.1f s, %.1f MB", day.seconds, day.peakMegabytes), "< 5 s, < 20 MB",
              verdict(day.exitCode == 0 && day.seconds < 5 && day.peakMegabytes < 20));
    benchmark::Shutdown();
    return 0;
}
