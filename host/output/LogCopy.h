#pragma once

#include "host/base/LogReading.h"

#include <string>

// A log read back, written again by SampleLog as its run would have written it, in the format
// `path` ends in: the page keeps its run's WAV log and makes the CSV log from it when asked. Each
// sample is given its emulated time at the rate and its changes, or, for samples timed by the
// wall clock, its time along the log's anchors; the marks and changes come where the run gave
// them. False with the reason when the file cannot be written.
bool writeLogCopy(const ReadLog& log, const std::string& path, std::string& error);
