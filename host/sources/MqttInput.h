#pragma once

#include "host/base/RunFacts.h"
#include "host/options/InputSetting.h"
#include "host/sources/AnalogInput.h"

#include <memory>
#include <optional>
#include <ostream>
#include <string>

struct HeardStation {
    std::unique_ptr<AnalogInput> input;
    RunFacts facts; // the station's rate, and the time of the first sample heard
};

// A station published on an MQTT broker (--input mqtt://HOST:PORT/TOPIC), charted live: its
// samples one a conversion, from the first second that arrives, at the station's rate, with its
// marks and changes of rate at their passes; with `stopAtEnd`, the station's end ends the run.
// Opening waits for that first second; after it, a second late keeps the run waiting briefly,
// and then it goes on at the zero level (LateSamples.h), the seconds that come later charted
// from the pass the run has reached. A broker lost and found again is said on `notices`. The
// broker's credentials come from `credentialsFile`, or the environment; a TLS broker is checked
// against `caFile`, or the system's certificates.
std::optional<HeardStation> openMqttInput(const InputSetting& setting, bool stopAtEnd,
                                          const std::string& credentialsFile,
                                          const std::string& caFile, std::ostream* notices,
                                          std::string& error);
