#pragma once

#include "host/base/Pass.h"
#include "host/base/TimeAnchors.h"

#include <cstdint>
#include <string>
#include <vector>

// The rate a run takes unless told otherwise.
inline constexpr double defaultSamplesPerSecond = 200;

// A change of rate during a run.
struct RateChange {
    uint64_t fromSample; // the first sample (from 0) taken at the new rate
    double samplesPerSecond;
    friend bool operator==(const RateChange&, const RateChange&) = default;
};

// An event mark: made at the key poll of pass `pass`, after the sample it took.
struct RunMark {
    Pass pass;
    std::string text;
    friend bool operator==(const RunMark&, const RunMark&) = default;
};

// What a run's records say about it beside its samples and its paper: the exact rate it started
// at, when it started, every change of rate, every mark, and where its samples were timed by the
// wall clock, their times. A sample log keeps them so that a replay can make the run again; the
// roll, to give its columns their times.
struct RunFacts {
    double samplesPerSecond = defaultSamplesPerSecond; // at the start
    std::string start; // wall-clock start, ISO 8601 with its UTC offset; empty when not known
    std::vector<RateChange> rateChanges;
    std::vector<RunMark> marks;
    // Empty: the samples' times are emulated time at the rate and its changes.
    TimeAnchors times;
    // The wall clock's UTC time of samples (seconds since the epoch), read while the run was
    // taken in real time: every minute and on both sides of every step of the clock.
    TimeAnchors utcTimes{TimeSteps::Both};
};

// Seconds from the start to sample `index` (from 0), by the facts: their time anchors where the
// samples were timed by the wall clock, else emulated time at the rate and through its changes.
inline double runSecondsAtSample(const RunFacts& facts, uint64_t index) {
    if (!facts.times.empty()) return facts.times.secondsAt(double(index), facts.samplesPerSecond);
    double seconds = 0, rate = facts.samplesPerSecond;
    uint64_t from = 0;
    for (const RateChange& change : facts.rateChanges) {
        if (change.fromSample >= index) break;
        seconds += double(change.fromSample - from) / rate;
        from = change.fromSample;
        rate = change.samplesPerSecond;
    }
    return seconds + double(index - from) / rate;
}
