#pragma once

#include "host/base/LogMetadata.h"
#include "host/options/InputSetting.h"
#include "host/sources/AnalogInput.h"

#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>

// How a source is being opened.
struct SourceContext {
    bool stopAtFileEnd = false;      // a file's end stops the run (headless without --samples)
    std::ostream* notices = nullptr; // where `auto` says what it chose, and capture its losses
    std::string brokerCredentials;   // an mqtt: input's broker: the file of its credentials
    std::string brokerCa;            // and the certificates it is checked against
};

struct OpenedSource {
    std::unique_ptr<AnalogInput> input;
    bool live = false;                // hears the real world: the run is paced to real time
    std::optional<RunFacts> recorded; // a sample log of ours: its run's facts
};

// Opens the input; nothing, with the reason in `error`, when it cannot be opened.
std::optional<OpenedSource> openSignalSource(const InputSetting& setting,
                                             const SourceContext& context, std::string& error);
// The same from its description, as --input gives it.
std::optional<OpenedSource> openSignalSource(std::string_view description,
                                             const SourceContext& context, std::string& error);
