#pragma once

#include <cstdint>

// A live input whose samples come in bursts (a station's second at a time, through a broker)
// may not have the next one yet. The run then waits for it, its front end served meanwhile, as
// the pacer waits for a sample's time; but no longer than a burst can be late, nor once a key
// is typed (the module must take it at once): then the input is silent, the zero level as a
// capture device gone, and the run goes on until samples come again.
enum class LateSampleStep : uint8_t {
    Take,       // the sample has come
    Wait,       // the run waits for it, serving its front end
    GoOnSilent, // the run goes on at the zero level
};

struct LateSampleFacts {
    bool come = false;        // the sample, or a later one, has come
    bool silent = false;      // the input already went silent, and nothing came since
    double waitedSeconds = 0; // since the run began waiting for this sample
    bool keyTyped = false;    // a key waits in the PC's keyboard for the module
};

// The longest a run waits for a late burst before it goes on without.
inline constexpr double longestSampleWait = 2.0;

LateSampleStep lateSampleStep(const LateSampleFacts& facts);
