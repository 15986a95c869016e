#pragma once

#include "host/roll/ExportProgress.h"
#include "host/roll/WholeFile.h"

#include <cstdio>
#include <functional>
#include <string>

// Writes a file's content to `file`, calling `partWritten` after each part, which says whether
// to go on; false with the reason when it cannot, or when it was stopped.
using PartsWriter = std::function<bool(std::FILE* file, std::string& why,
                                       const std::function<bool()>& partWritten)>;

// Runs `write` into `file` (open, not yet named) in a child process, so that a stop ends it at
// once however long the drawing library takes over one step (cairo writes a PDF's fonts out at
// its end): the child tells each part as it goes and its outcome at the end, while this
// process keeps the progress, asks about the stop, and ends the child when one is asked. Where
// no child can be started, `write` runs here, stopped between its parts only. Written: the file
// holds the whole content; Failed: `why` says why.
ExportOutcome writeInChild(WholeFile& file, const PartsWriter& write, ExportProgress& progress,
                           std::string& why);
