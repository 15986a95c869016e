#pragma once

#include "host/base/RunFacts.h"
#include "host/options/BrokerAddress.h"
#include "host/sources/AnalogInput.h"

#include <memory>
#include <optional>
#include <string>

struct PageStation {
    std::unique_ptr<AnalogInput> input;
    RunFacts facts; // the station's rate, and the time of the first sample heard
};

// A station published on an MQTT broker, charted live through the broker's WebSocket listener
// (input=mqtt+ws://HOST:PORT/TOPIC, mqtt+wss:// for TLS), as varn's mqtt:// input charts it: its
// samples one a conversion from the first second that arrives, its marks and changes of rate at
// their passes (host/sources/StationFeed.h). The page's client is MQTT.js (station.js). Opening
// waits for the first second, giving the browser its turns; the run waits at its key poll before
// a pass whose second has not come, its front end served, so that a broker away holds the chart,
// never the page, and a line says it went and came back. After the station's end the input is at
// the zero level.
std::optional<PageStation> openPageStation(const BrokerAddress& broker, std::string& error);
