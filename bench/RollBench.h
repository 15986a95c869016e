#pragma once

// The wall time of one run of the recorder's own host for bench::samplesPerRun samples, headless
// and unpaced as chartrec runs it, without or with the roll.
double hostRunSeconds(bool withRoll);
