#pragma once

// The strict floor's rate in samples a second: its loop run for about `seconds` of processor
// time in short stretches, the best stretch kept. For pairing with a run of varn taken right
// after, on the same machine in the same state.
double strictFloorRate(double seconds);
