#pragma once

#include "host/options/MachineOptions.h"

#include <ostream>
#include <string>

// No output may be the input, or another output: the run would destroy it. Checked by what the
// names lead to, so that links and other spellings of one file are caught; false, with the
// reason on `err`, when one is.
bool outputsAreSafe(const MachineOptions& options, std::ostream& err);
