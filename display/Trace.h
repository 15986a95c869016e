#pragma once

#include "common/Module.h"

// One pass of the pen: a step to the right, or at every fifth pass back to the home column with
// a paper advance (band shifted, strip repainted, time marks, pen arm); then the sample's bar.
void traceStep(Module& module);
