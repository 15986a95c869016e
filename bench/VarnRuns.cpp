/*
 * Spawns varn as a child process and times it from just before the spawn until the wait for it
 * returns. The spawning happens in timeVarnWith; the other runs build an argument list and go
 * through it, and a failure comes back as a nonzero exitCode. The paired rounds divide each run's
 * sample rate by a strict floor measured right beside it. The roll runs write into a temporary
 * folder, which they empty and remove before returning.
 */
#include "VarnRuns.h"

#include "StrictFloor.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace {

// The best of a few runs of varn: the least disturbed.
VarnRun bestVarn(const std::vector<std::string>& more = {}) {
    VarnRun best;
    for (int run = 0; run < 3; ++run) {
        const VarnRun next = timeVarn(more);
        if (next.exitCode != 0) return next;
        // A fresh best has exitCode -1, so the first good run replaces it whatever its time.
        if (best.exitCode != 0 || next.seconds < best.seconds) best = next;
    }
    return best;
}

} // namespace

// varn with these arguments, timed from outside; with its peak memory, through /usr/bin/time:
// the peak that wait4 gives a child spawned from here counts this process's own pages, which the
// child shares until it starts varn.
VarnRun timeVarnWith(std::vector<std::string> arguments, Peak peak) {
    char peakFile[] = "/tmp/chartrec-bench-peak-XXXXXX";
    if (peak == Peak::Measured) {
        // Creates the file to claim a unique name; only the name is needed, as time opens the file
        // itself.
        const int descriptor = ::mkstemp(peakFile);
        if (descriptor < 0) return {};
        ::close(descriptor);
        arguments.insert(arguments.begin(), {"/usr/bin/time", "-f", "%M", "-o", peakFile});
    }
    // The time command and its options fill places 0 to 4, so varn goes in at 5, ahead of its own
    // arguments.
    arguments.insert(arguments.begin() + (peak == Peak::Measured ? 5 : 0), VARN_PROGRAM);
    std::vector<char*> argv;
    // The pointers lead into the strings themselves, so arguments must stay unchanged until the
    // spawn.
    for (std::string& argument : arguments)
        argv.push_back(argument.data());
    argv.push_back(nullptr);
    VarnRun run;
    const auto start = std::chrono::steady_clock::now();
    pid_t child = 0;
    // No PATH search is made, so argv[0] must be a path. If the spawn fails, run keeps exitCode -1
    // and 0 seconds.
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
        // 51200 kilobytes become 50 megabytes; an empty file gives 0.
        run.peakMegabytes = std::atof(last.c_str()) / 1024.0;
        std::remove(peakFile);
    }
    return run;
}

// varn, headless, 10 million samples of noise, with these arguments besides.
VarnRun timeVarn(std::vector<std::string> more, Peak peak) {
    std::vector<std::string> arguments{"--video", "headless",  "--input",
                                       "noise",   "--samples", "10000000"};
    arguments.insert(arguments.end(), more.begin(), more.end());
    return timeVarnWith(arguments, peak);
}

PairedRounds pairedWithTheFloor() {
    PairedRounds paired;
    const auto ratio = [](const VarnRun& run, double floor) {
        // 10 million samples in 0.5 s are 2e7 a second, which over a floor of 4e7 gives 0.5. A
        // failed run counts as 0.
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
        // Round 0 is taken unconditionally, since no run could beat the initial 0 seconds.
        if (round == 0 || noise.seconds < paired.quickestNoise.seconds)
            paired.quickestNoise = noise;
    }
    return paired;
}

Spread spreadOf(std::vector<double> ratios) {
    std::sort(ratios.begin(), ratios.end());
    if (ratios.empty()) return {};
    // Of seven sorted ratios the median is the one at index 3.
    return {ratios[ratios.size() / 2], ratios.front(), ratios.back()};
}

VarnRun bestVarnWithRoll() {
    char folder[] = "/tmp/chartrec-bench-XXXXXX";
    if (::mkdtemp(folder) == nullptr) return {};
    const std::string roll = std::string(folder) + "/strip.pbm";
    const VarnRun run = bestVarn({"--roll", roll, "--roll-layout", "strip"});
    // The file goes first, because rmdir removes only an empty folder.
    std::remove(roll.c_str());
    ::rmdir(folder);
    return run;
}

VarnRun timeDayRoll() {
    char folder[] = "/tmp/chartrec-bench-XXXXXX";
    if (::mkdtemp(folder) == nullptr) return {};
    const std::string log = std::string(folder) + "/day.wav",
                      roll = std::string(folder) + "/day.pdf";
    // 17280000 samples at 200 a second make 86400 seconds, one day. This run's time is dropped;
    // only the replay's is returned.
    timeVarnWith({"--video", "headless", "--input", "sine:0.05,0.8", "--samples", "17280000",
                  "--record", log});
    const VarnRun run = timeVarnWith(
        {"--video", "headless", "--input", "file:" + log, "--roll", roll}, Peak::Measured);
    std::remove(log.c_str());
    std::remove(roll.c_str());
    ::rmdir(folder);
    return run;
}
