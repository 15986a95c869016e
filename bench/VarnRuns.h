#pragma once

// varn run as a user runs it, timed from outside the process, and the figures taken from such
// runs: against the strict floor in pairs, with the roll, a day's roll from its log.
#include <string>
#include <vector>

struct VarnRun {
    double seconds = 0;
    double peakMegabytes = 0; // when asked for
    int exitCode = -1;
};

enum class Peak { NotMeasured, Measured };

// varn with these arguments, timed from outside; with its peak memory when asked.
VarnRun timeVarnWith(std::vector<std::string> arguments, Peak peak = Peak::NotMeasured);

inline constexpr double varnSamples = 1e7;

// varn, headless, 10 million samples of noise, with these arguments besides.
VarnRun timeVarn(std::vector<std::string> more = {}, Peak peak = Peak::NotMeasured);

// varn on noise, with and without --rate max, each against the strict floor measured just
// before it: the machine's speed swings by half between runs of a few seconds here, so a run
// and its floor are taken as a pair, and the figure is the median of the pairs' ratios.
struct PairedRounds {
    static constexpr int rounds = 7;
    std::vector<double> noise, rateMax; // each run's rate over its floor's
    VarnRun quickestNoise;              // for its wall time and memory
    bool failed = false;
};
PairedRounds pairedWithTheFloor();

// The median of the ratios, the lowest and the highest.
struct Spread {
    double median = 0, lowest = 0, highest = 0;
};
Spread spreadOf(std::vector<double> ratios);

// The best of three runs of varn on noise with the roll kept as a strip, in a folder of our own.
VarnRun bestVarnWithRoll();

// A day's roll from its log: the log made first (a day of a slow sine at 200 samples/s) in a
// folder of our own, then the replay that makes the roll, timed with its peak memory.
VarnRun timeDayRoll();
