#pragma once

#include "host/options/InputSpec.h"
#include "host/sources/AnalogInput.h"

#include <memory>
#include <string>

// A test signal (sine, square, triangle, noise or dc) as the spec describes it, heard at the
// moment each conversion asks about.
std::unique_ptr<AnalogInput> openGenerator(const InputSpec& spec);

// A file of raw bytes, one a conversion, from its start again at its end.
std::unique_ptr<AnalogInput> openRawFile(const std::string& path, std::string& error);
