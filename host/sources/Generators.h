#pragma once

#include "host/options/InputSetting.h"
#include "host/sources/AnalogInput.h"

#include <memory>
#include <string>

// A test signal (sine, square, triangle, noise or dc) as the setting describes it, heard at the
// moment each conversion asks about.
std::unique_ptr<AnalogInput> openGenerator(const InputSetting& setting);

// A file of raw bytes, one a conversion, read as it goes: a regular file from its start again at
// its end; a pipe or FIFO ends there, which stops the run with `stopAtEnd` and is the zero level
// otherwise.
std::unique_ptr<AnalogInput> openRawFile(const std::string& path, bool stopAtEnd,
                                         std::string& error);
