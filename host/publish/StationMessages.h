#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// One message for the broker: its topic, its payload and, for a second's samples, which.
struct StationMessage {
    std::string topic;
    std::string payload;
    uint64_t firstSample = 0;
    uint64_t samples = 0; // none: a mark's or a change of rate's own message
};

// A mark as a second's message carries it: made after sample `after` (from 0).
struct PublishedMark {
    uint64_t after;
    std::string text;
    friend bool operator==(const PublishedMark&, const PublishedMark&) = default;
};
// A change of rate from sample `from` on.
struct PublishedRate {
    uint64_t from;
    double samplesPerSecond;
    friend bool operator==(const PublishedRate&, const PublishedRate&) = default;
};

// A second of a station's run, as its message on the station's topic says it (JSON; see
// docs/station.md): the run's start, the first sample's number and time (Unix seconds), the rate
// at it, the samples (raw bytes, 128 the zero level), the marks made and the changes of rate from
// the samples after them, and whether the run ended with it.
struct StationSecond {
    double start = 0;
    uint64_t first = 0;
    double time = 0;
    double samplesPerSecond = 0;
    std::vector<uint8_t> samples;
    std::vector<PublishedMark> marks;
    std::vector<PublishedRate> rates;
    bool end = false;
    friend bool operator==(const StationSecond&, const StationSecond&) = default;
};

std::string encodeStationSecond(const StationSecond& second);
// Nothing, with the reason in `error`, when the payload is not such a message.
std::optional<StationSecond> decodeStationSecond(std::string_view payload, std::string& error);

// A run's samples, marks and changes of rate made into messages as they come: a message a second
// of the samples' own time on `topic`, every mark on TOPIC/mark and every change of rate on
// TOPIC/rate as it is made, and each also in the message of the second it was made in, so that
// a subscriber that charts the seconds has everything in order.
class StationSeconds {
public:
    // `startTime`: the run's start, Unix seconds; the samples' seconds count from it.
    StationSeconds(std::string topic, double startTime, double samplesPerSecond);

    // Sample `sample` (from 0, each once and in order) taken `seconds` after the start; a second
    // completed by it goes into `ready`.
    void add(uint64_t sample, double seconds, uint8_t raw, std::vector<StationMessage>& ready);
    // A mark made after the last sample added.
    void mark(const std::string& text, std::vector<StationMessage>& ready);
    // From sample `fromSample` on, the next to be added.
    void rateChanged(uint64_t fromSample, double samplesPerSecond,
                     std::vector<StationMessage>& ready);
    // The run has ended: its last second, which says so.
    void finish(std::vector<StationMessage>& ready);

private:
    void complete(std::vector<StationMessage>& ready);
    double lastTime() const { return startTime + lastSeconds; }

    std::string topic;
    double startTime;
    double rate;        // at the next sample
    StationSecond open; // the second being filled
    double openSecond = 0;
    uint64_t nextSample = 0;
    double lastSeconds = 0;
};
