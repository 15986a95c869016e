#pragma once

#include "host/options/HostOptions.h"

#include <ostream>

// No output may be the input, or another output: the run would destroy it. Checked by what the
// names lead to, so that links and other spellings of one file are caught; false, with the
// reason on `err`, when one is.
bool outputsAreSafe(const HostOptions& options, std::ostream& err);
