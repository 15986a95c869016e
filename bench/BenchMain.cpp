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
#include "support/CountedAllocations.h"

#include <algorithm>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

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

struct VarnRun {
    double seconds = 0;
    double peakMegabytes = 0; // when asked for
    int exitCode = -1;
};

enum class Peak { NotMeasured, Measured };

// varn with these arguments, timed from outside; with its peak memory, through /usr/bin/time:
// the peak that wait4 gives a child spawned from here counts this process's own pages, which the
// child shares until it starts varn.
VarnRun timeVarnWith(std::vector<std::string> arguments, Peak peak = Peak::NotMeasured) {
    char peakFile[] = "/tmp/chartrec-bench-peak-XXXXXX";
    if (peak == Peak::Measured) {
        const int descriptor = ::mkstemp(peakFile);
        if (descriptor < 0) return {};
        ::close(descriptor);
        arguments.insert(arguments.begin(), {"/usr/bin/time", "-f", "%M", "-o", peakFile});
    }
    arguments.insert(arguments.begin() + (peak == Peak::Measured ? 5 : 0), VARN_PROGRAM);
    std::vector<char*> argv;
    for (std::string& argument : arguments)
        argv.push_back(argument.data());
    argv.push_back(nullptr);
    VarnRun run;
    const auto start = std::chrono::steady_clock::now();
    pid_t child = 0;
    if (posix_spawn(&child, argv[0], nullptr, nullptr, argv.data(), environ) == 0) {
        int status = 0;
        ::waitpid(child, &status, 0);
        run.seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    if (peak == Peak::Measured) {
        // Kilobytes, on the file's last line (after any note that the command failed).
        std::ifstream in(peakFile);
        std::string line, last;
        while (std::getline(in, line))
            if (!line.empty()) last = line;
        run.peakMegabytes = std::atof(last.c_str()) / 1024.0;
        std::remove(peakFile);
    }
    return run;
}

constexpr double varnSamples = 1e7;

// varn, headless, 10 million samples of noise, with these arguments besides.
VarnRun timeVarn(std::vector<std::string> more = {}, Peak peak = Peak::NotMeasured) {
    std::vector<std::string> arguments{"--video", "headless",  "--input",
                                       "noise",   "--samples", "10000000"};
    arguments.insert(arguments.end(), more.begin(), more.end());
    return timeVarnWith(arguments, peak);
}

// The best of a few runs of varn: the least disturbed.
VarnRun bestVarn(const std::vector<std::string>& more = {}) {
    VarnRun best;
    for (int run = 0; run < 3; ++run) {
        const VarnRun next = timeVarn(more);
        if (next.exitCode != 0) return next;
        if (best.exitCode != 0 || next.seconds < best.seconds) best = next;
    }
    return best;
}

// varn on noise, with and without --rate max, each against the strict floor measured just
// before it: the machine's speed swings by half between runs of a few seconds here, so a run
// and its floor are taken as a pair, and the figure is the median of the pairs' ratios.
struct PairedRounds {
    static constexpr int rounds = 7;
    std::vector<double> noise, rateMax; // each run's rate over its floor's
    VarnRun quickestNoise;              // for its wall time and memory
    bool failed = false;
};

PairedRounds pairedWithTheFloor() {
    PairedRounds paired;
    const auto ratio = [](const VarnRun& run, double floor) {
        return run.exitCode == 0 && run.seconds > 0 && floor > 0 ? varnSamples / run.seconds / floor
                                                                 : 0.0;
    };
    for (int round = 0; round < PairedRounds::rounds; ++round) {
        const double floor = strictFloorRate(0.3);
        const VarnRun noise = timeVarn();
        const double noiseRatio = ratio(noise, floor);
        const VarnRun rateMax = timeVarn({"--rate", "max"});
        const double rateMaxRatio = ratio(rateMax, strictFloorRate(0.3));
        if (noise.exitCode != 0 || rateMax.exitCode != 0) paired.failed = true;
        paired.noise.push_back(noiseRatio);
        paired.rateMax.push_back(rateMaxRatio);
        if (round == 0 || noise.seconds < paired.quickestNoise.seconds)
            paired.quickestNoise = noise;
    }
    return paired;
}

// The median of the ratios, the lowest and the highest.
struct Spread {
    double median = 0, lowest = 0, highest = 0;
};
Spread spreadOf(std::vector<double> ratios) {
    std::sort(ratios.begin(), ratios.end());
    if (ratios.empty()) return {};
    return {ratios[ratios.size() / 2], ratios.front(), ratios.back()};
}

// The same with the roll kept as a strip, in a folder of our own.
VarnRun bestVarnWithRoll() {
    char folder[] = "/tmp/chartrec-bench-XXXXXX";
    if (::mkdtemp(folder) == nullptr) return {};
    const std::string roll = std::string(folder) + "/strip.pbm";
    const VarnRun run = bestVarn({"--roll", roll, "--roll-layout", "strip"});
    std::remove(roll.c_str());
    ::rmdir(folder);
    return run;
}

// A day's roll from its log: the log made first (a day of a slow sine at 200 samples/s) in a
// folder of our own, then the replay that makes the roll, timed.
VarnRun timeDayRoll() {
    char folder[] = "/tmp/chartrec-bench-XXXXXX";
    if (::mkdtemp(folder) == nullptr) return {};
    const std::string log = std::string(folder) + "/day.wav",
                      roll = std::string(folder) + "/day.pdf";
    timeVarnWith({"--video", "headless", "--input", "sine:0.05,0.8", "--samples", "17280000",
                  "--record", log});
    const VarnRun run = timeVarnWith(
        {"--video", "headless", "--input", "file:" + log, "--roll", roll}, Peak::Measured);
    std::remove(log.c_str());
    std::remove(roll.c_str());
    ::rmdir(folder);
    return run;
}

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
    std::printf("  %-44s %-40s %-34s %s\n", figure, measured.c_str(), target.c_str(), verdict);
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
