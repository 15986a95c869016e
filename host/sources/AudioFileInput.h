#pragma once

#include "host/base/LogMetadata.h"
#include "host/sources/AnalogInput.h"

#include <memory>
#include <optional>
#include <string>

// An audio file that libsndfile reads (mono mix); a pipe too, where its format can be read in
// one pass. After its end the input is at the zero level; with `stopAtEnd` the first conversion
// past the end stops the run instead. Any file is heard in emulated time; a sample log of ours
// gives its samples one a conversion, so that it replays exactly at any rate.
struct AudioFile {
    std::unique_ptr<AnalogInput> input;
    std::optional<RunFacts> recorded; // a sample log's own account of its run
    uint64_t samples = 0;             // how many it holds, when it is a sample log of ours
};

std::optional<AudioFile> openAudioFile(const std::string& path, bool stopAtEnd, std::string& error);
