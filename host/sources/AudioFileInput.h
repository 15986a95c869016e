#pragma once

#include "host/sources/AnalogInput.h"

#include <memory>
#include <string>

// An audio file that libsndfile reads, heard in emulated time (mono mix). After its end the input
// is at the zero level; with `stopAtEnd` the first conversion past the end stops the run instead.
std::unique_ptr<AnalogInput> openAudioFile(const std::string& path, bool stopAtEnd,
                                           std::string& error);
