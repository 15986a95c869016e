// Speed and memory of the recorder, with the targets beside the figures.
//   samples/s of the whole recorder, unpaced and headless (module, emulated PC, DSP, key poll)
//   the same with the window's conversion of frames to RGB, 60 a second of emulated time
//   the floor: the 541x73 band moved with memmove alone once per five samples
//   the recorder's own host, unpaced and headless, without and with the roll
//   wall time and peak memory of a 10-million-sample headless run of varn
//   wall time of making a day's roll (17.28 million samples at 200/s) from its WAV log
#include "BuildConfig.h"
#include "app/Startup.h"
#include "common/Module.h"
#include "host/RecorderHost.h"
#include "host/roll/RollRecorder.h"
#include "host/sources/SignalSources.h"

#include <benchmark/benchmark.h>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <map>
#include <numbers>
#include <spawn.h>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <vector>

extern char** environ;

namespace {

constexpr int64_t samplesPerRun = 1'000'000;

// One cycle of a sine as the card's bytes, 997 of them: cheap to convert, never in step with
// the paper. With `convertFrames`, converts the screen to RGB at 60 frames per second of
// emulated time, as the window does.
class BenchHost final : public MachineHost {
public:
    BenchHost(Machine& machine, bool convertFrames) : machine(machine), frames(convertFrames) {
        for (size_t i = 0; i < bytes.size(); ++i)
            bytes[i] =
                uint8_t(std::lround(128 + 127 * std::sin(2 * std::numbers::pi * double(i) / 997)));
    }
    uint8_t convert(uint64_t, double) override {
        const uint8_t value = bytes[next];
        next = next + 1 == bytes.size() ? 0 : next + 1;
        return value;
    }
    uint64_t beforeKeyPoll(uint64_t sample) override {
        if (!frames) return UINT64_MAX;
        if (machine.clock.seconds() >= nextFrame) {
            machine.video.render(frame);
            nextFrame += 1.0 / 60;
            ++framesConverted;
        }
        return sample + 256;
    }
    uint64_t framesConverted = 0;

private:
    Machine& machine;
    bool frames;
    std::array<uint8_t, 997> bytes{};
    size_t next = 0;
    RgbFrame frame;
    double nextFrame = 0;
};

void runRecorder(benchmark::State& state, bool convertFrames) {
    uint64_t frames = 0;
    for (auto _ : state) {
        MachineConfig config;
        config.commandTail = "P:544 DMA1/R+0";
        config.environment = {std::string("PROMPT=") + buildLauncherToken};
        // Emulated time as fast as the target rate, so that 60 frames a second of it are
        // 60 frames a second of a recorder running at that rate.
        config.samplesPerSecond = 5e6;
        Machine machine(config);
        machine.dos.setRedirection(true, true);
        BenchHost host(machine, convertFrames);
        machine.setHost(host);
        auto module = std::make_unique<Module>(machine);
        runModuleFor(*module, uint64_t(samplesPerRun));
        frames += host.framesConverted;
    }
    state.SetItemsProcessed(state.iterations() * samplesPerRun);
    if (convertFrames) state.counters["frames"] = double(frames) / double(state.iterations());
}

void BM_RecorderUnpaced(benchmark::State& state) {
    runRecorder(state, false);
}
void BM_RecorderWithFrames(benchmark::State& state) {
    runRecorder(state, true);
}

// The recorder's own host, headless and unpaced, as chartrec runs it: with the roll it is called
// at every advance to take the paper made final.
void runHost(benchmark::State& state, bool withRoll) {
    uint64_t columns = 0;
    for (auto _ : state) {
        MachineConfig config;
        config.commandTail = "P:544 DMA1/R+0";
        config.environment = {std::string("PROMPT=") + buildLauncherToken};
        Machine machine(config);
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
            runModuleFor(*module, uint64_t(samplesPerRun));
        }
        columns += roll.facts().columns;
    }
    state.SetItemsProcessed(state.iterations() * samplesPerRun);
    if (withRoll) state.counters["columns"] = double(columns) / double(state.iterations());
}

void BM_HostUnpaced(benchmark::State& state) {
    runHost(state, false);
}
void BM_HostWithRoll(benchmark::State& state) {
    runHost(state, true);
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

// The parts of one advance of five samples, for seeing what bounds the whole.
struct SurfaceOnly {
    MachineHost nobody;
    HostLink link{&nobody};
    VideoAdapter video{link};
    DisplaySurface surface{video};
    ScrollBuffer buffer{};
    SurfaceOnly() { surface.selectMode(graphicsMode640x200); }
};

void BM_PartBandCaptureAndPaste(benchmark::State& state) {
    SurfaceOnly s;
    for (auto _ : state) {
        s.surface.captureRect(2, 56, 540, 128, s.buffer);
        s.surface.pasteRect(0, 56, s.buffer, PasteAction::Replace);
    }
    state.SetItemsProcessed(state.iterations() * 5);
}

void BM_PartFiveColumns(benchmark::State& state) {
    SurfaceOnly s;
    for (auto _ : state)
        for (float x = 535; x <= 539; ++x) {
            s.surface.drawLine(x, 60, x, 124, 10);
            s.surface.drawLine(x, 92, x, 70.5f, 0);
        }
    state.SetItemsProcessed(state.iterations() * 5);
}

void BM_PartPenArm(benchmark::State& state) {
    SurfaceOnly s;
    for (auto _ : state) {
        s.surface.drawLine(620, 92, 544, 70, 1);
        s.surface.drawLine(620, 92, 544, 110, 0);
    }
    state.SetItemsProcessed(state.iterations() * 5);
}

void BM_PartFrameToRgb(benchmark::State& state) {
    SurfaceOnly s;
    RgbFrame frame;
    for (auto _ : state)
        s.video.render(frame);
}

BENCHMARK(BM_PartBandCaptureAndPaste);
BENCHMARK(BM_PartFrameToRgb)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PartFiveColumns);
BENCHMARK(BM_PartPenArm);
BENCHMARK(BM_RecorderUnpaced)->Unit(benchmark::kMillisecond)->MinTime(2);
BENCHMARK(BM_RecorderWithFrames)->Unit(benchmark::kMillisecond)->MinTime(2);
BENCHMARK(BM_BandMemmoveFloor)->MinTime(1);
BENCHMARK(BM_HostUnpaced)->Unit(benchmark::kMillisecond)->MinTime(2);
BENCHMARK(BM_HostWithRoll)->Unit(benchmark::kMillisecond)->MinTime(2);

// Keeps each benchmark's rate for the summary.
class RateCollector final : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            const auto items = run.counters.find("items_per_second");
            if (items != run.counters.end()) rates[run.benchmark_name()] = items->second;
        }
    }
    std::map<std::string, double> rates;
};

struct VarnRun {
    double seconds = 0;
    double peakMegabytes = 0;
    int exitCode = -1;
};

// varn with these arguments, timed from outside.
VarnRun timeVarnRun(std::vector<std::string> arguments) {
    std::vector<char*> argv;
    for (std::string& argument : arguments)
        argv.push_back(argument.data());
    argv.push_back(nullptr);
    VarnRun run;
    const auto start = std::chrono::steady_clock::now();
    pid_t child = 0;
    if (posix_spawn(&child, VARN_PROGRAM, nullptr, nullptr, argv.data(), environ) != 0) return run;
    int status = 0;
    rusage usage{}; // of varn and what it waited for, chartrec: the larger peak of the two
    wait4(child, &status, 0, &usage);
    run.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    run.peakMegabytes = double(usage.ru_maxrss) / 1024.0;
    return run;
}

// A day's roll from its log: the log made first (a day of a slow sine at 200 samples/s), then
// the replay that makes the roll, timed.
VarnRun timeDayRoll(const std::string& roll) {
    const std::string log = "/tmp/chartrec-bench-day.wav";
    timeVarnRun({VARN_PROGRAM, "--video", "headless", "--input", "sine:0.05,0.8", "--samples",
                 "17280000", "--record", log});
    VarnRun run = timeVarnRun(
        {VARN_PROGRAM, "--video", "headless", "--input", "file:" + log, "--roll", roll});
    std::remove(log.c_str());
    std::remove(roll.c_str());
    return run;
}

// varn, headless, 10 million samples of a raw sine file, timed from outside.
VarnRun timeVarn() {
    const std::string raw = "/tmp/chartrec-bench-sine.raw";
    {
        std::ofstream file(raw, std::ios::binary);
        for (int i = 0; i < 997; ++i)
            file.put(char(std::lround(128 + 127 * std::sin(2 * std::numbers::pi * i / 997))));
    }
    const VarnRun run = timeVarnRun(
        {VARN_PROGRAM, "--video", "headless", "--input", "raw:" + raw, "--samples", "10000000"});
    std::remove(raw.c_str());
    return run;
}

void printLine(const char* figure, const std::string& measured, const std::string& target,
               bool met) {
    std::printf("  %-44s %18s   target %-22s %s\n", figure, measured.c_str(), target.c_str(),
                met ? "met" : "MISSED");
}

std::string millions(double rate) {
    char text[32];
    std::snprintf(text, sizeof text, "%.2f M samples/s", rate / 1e6);
    return text;
}

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    RateCollector reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const double recorder = reporter.rates["BM_RecorderUnpaced/min_time:2.000"];
    const double withFrames = reporter.rates["BM_RecorderWithFrames/min_time:2.000"];
    const double floor = reporter.rates["BM_BandMemmoveFloor/min_time:1.000"];
    const VarnRun varn = timeVarn();
    const double host = reporter.rates["BM_HostUnpaced/min_time:2.000"];
    const double withRoll = reporter.rates["BM_HostWithRoll/min_time:2.000"];
    const VarnRun day = timeDayRoll("/tmp/chartrec-bench-day.pdf");

    std::printf("\nSummary (one thread; compare within this run)\n");
    printLine("recorder, unpaced, headless", millions(recorder), ">= 5 M samples/s",
              recorder >= 5e6);
    printLine("recorder with frames to RGB at 60/s", millions(withFrames), ">= 5 M samples/s",
              withFrames >= 5e6);
    char ratio[32];
    std::snprintf(ratio, sizeof ratio, "%.1f%% of %s", 100 * recorder / floor,
                  millions(floor).c_str());
    printLine("recorder against the memmove floor", ratio, ">= 33.3% of the floor",
              recorder * 3 >= floor);
    char seconds[32], megabytes[32];
    std::snprintf(seconds, sizeof seconds, "%.2f s", varn.seconds);
    printLine("varn, headless, 10 million samples", seconds, "< 3 s",
              varn.exitCode == 0 && varn.seconds < 3);
    std::snprintf(megabytes, sizeof megabytes, "%.1f MB", varn.peakMegabytes);
    printLine("peak memory of that run", megabytes, "< 20 MB",
              varn.exitCode == 0 && varn.peakMegabytes < 20);
    char rollRatio[48];
    std::snprintf(rollRatio, sizeof rollRatio, "%.3f (%s)", withRoll / host,
                  millions(withRoll).c_str());
    printLine("recorder with the roll against without", rollRatio, ">= 0.9",
              withRoll >= 0.9 * host);
    char daySeconds[32];
    std::snprintf(daySeconds, sizeof daySeconds, "%.1f s, %.1f MB", day.seconds, day.peakMegabytes);
    printLine("a day's roll (PDF) from its WAV log", daySeconds, "< 60 s, < 20 MB",
              day.exitCode == 0 && day.seconds < 60 && day.peakMegabytes < 20);
    benchmark::Shutdown();
    return 0;
}
