#pragma once

#include "host/options/RecordOptions.h"
#include "host/output/SampleLog.h"

#include <memory>
#include <string>

// The samples as miniSEED (SEED 2.4 data records of 512 bytes, Steim-2, through libmseed): the
// raw bytes as integers, each record stamped with its first sample's UTC time (from the run's
// start, or its last UTC anchor, at the rate), `station`'s codes and the rate. Whole records
// only: what is buffered is packed and written at every write through (at least once a second),
// so that the file is valid at every moment; a change of rate starts a new record. miniSEED has
// no place for marks: they are on the roll, and in a WAV or CSV log.
std::unique_ptr<SampleLog> openMseedLog(const std::string& path, double samplesPerSecond,
                                        double startUtc, const StationCode& station,
                                        std::string& error, bool* exists = nullptr);
