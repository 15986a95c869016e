#pragma once

#include "host/base/RunFacts.h"
#include "host/publish/StationMessages.h"
#include "host/sources/AnalogInput.h"

#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <string_view>

// A published station's seconds made into this run's samples and events, the same however they
// reach us (libmosquitto for varn, a WebSocket for the page): the run's first sample is the first
// second's first, seconds the broker lost are heard as the zero level, a second sent again after
// a reconnection is heard once, another run of the station (it started again) is passed over,
// and each mark and change of rate is due at its pass.
class StationFeed {
public:
    explicit StationFeed(StationSecond first);

    // Whether `second` belongs to the run charted (another run of the station does not).
    bool belongs(const StationSecond& second) const { return second.start == first.start; }
    // The next second that arrived, in the order the broker delivered them.
    void take(StationSecond second);
    // The same from a payload on the station's topic; what is not a station's second is passed
    // over.
    void takePayload(std::string_view payload);

    struct Heard {
        enum class What : uint8_t { Sample, Ended, Waiting } what;
        uint8_t raw = 0;
    };
    // The sample of pass `pass`, or that the station's run ended before it, or that it is still
    // to come (take the next second, then ask again).
    Heard sampleOf(Pass pass);
    void eventsDue(Pass pass, InputEvents& due);

    // The station's account of its run from the first second heard: its rate, and when.
    RunFacts facts() const;

private:
    struct DueEvent {
        Pass pass;
        std::string mark;
        double rate = 0; // 0: a mark
    };

    StationSecond first;
    uint64_t origin; // the station's number of this run's first sample
    std::deque<StationSecond> waiting;
    std::optional<StationSecond> current;
    std::deque<DueEvent> events;
};
