#pragma once

// The two kinds of sample log behind openSampleLog, each in a file of its own.
#include "host/output/LogFile.h"
#include "host/output/SampleLog.h"

#include <memory>
#include <string>

// A write failed: the run stops, keeping what was written before.
[[noreturn]] void stopOnFailure(LogFile& file);

// A new log of that kind at `path`, or nothing with the reason in `error` (errno still says
// whether the file was there).
std::unique_ptr<SampleLog> openCsvLog(const std::string& path, const RunFacts& start,
                                      LogTimes times, LogCreation creation, std::string& error);
std::unique_ptr<SampleLog> openWavLog(const std::string& path, const RunFacts& start,
                                      LogTimes times, LogCreation creation, std::string& error);
