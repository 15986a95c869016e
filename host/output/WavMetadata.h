#pragma once

#include "host/base/LogMetadata.h"

#include <string>

// The metadata region of a WAV sample log (WavLayout.h), whole: the "cRec" chunk with the text
// of LogMetadata.h; a broadcast extension ("bext", EBU Tech 3285 version 1) with the start's
// date and time, the samples since midnight and the start with its UTC offset in the
// description; the marks as cue points ("cue ") labelled in a LIST "adtl" of "labl" chunks; and
// a JUNK chunk to the region's end. Empty when they do not fit in metadataChunksBytes.
std::string metadataRegion(const RunFacts& metadata);

// The rate the header and the broadcast extension give: the exact rate, or for samples timed by
// the wall clock the mean measured, in whole samples per second.
double wavHeaderRate(const RunFacts& metadata);
