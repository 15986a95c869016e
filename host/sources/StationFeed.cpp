/*
 * Gives a station's seconds out as samples by pass, pass index 0 being sample `origin` of the
 * station. Seconds queue in `waiting` until sampleOf() reaches them, which also moves their marks
 * and rates to `events`. eventsDue() therefore finds a pass's events only after sampleOf() has
 * been asked for that pass.
 */
#include "host/sources/StationFeed.h"

#include "host/base/LogMetadata.h"
#include "host/sources/Level.h"

#include <cmath>
#include <ctime>

StationFeed::StationFeed(StationSecond firstSecond)
    : first(std::move(firstSecond)), origin(first.first) {
    // A copy, as facts() reads `first` later.
    waiting.push_back(first);
}

RunFacts StationFeed::facts() const {
    RunFacts facts;
    facts.samplesPerSecond = first.samplesPerSecond;
    facts.start = isoLocalTime(std::time_t(std::floor(first.time)));
    return facts;
}

void StationFeed::take(StationSecond second) {
    if (belongs(second)) waiting.push_back(std::move(second));
}

void StationFeed::takePayload(std::string_view payload) {
    std::string error;
    if (auto second = decodeStationSecond(payload, error)) take(std::move(*second));
}

StationFeed::Heard StationFeed::sampleOf(Pass pass) {
    const uint64_t index = origin + pass.sampleIndex();
    while (!current || index >= current->first + current->samples.size()) {
        if (current && current->end) return {Heard::What::Ended};
        if (waiting.empty()) return {Heard::What::Waiting};
        StationSecond second = std::move(waiting.front());
        waiting.pop_front();
        const uint64_t end = second.first + second.samples.size();
        // With samples up to 5100 reached, 5000 to 5100 sent again is skipped; an end is kept even
        // without new samples, or Ended would never be told.
        const uint64_t reached = current ? current->first + current->samples.size() : 0;
        // A second sent again after a reconnection is passed over.
        if (current && end <= reached && !second.end) continue;
        for (const PublishedMark& mark : second.marks)
            if (mark.after >= origin)
                events.push_back({Pass::takingSample(mark.after - origin), mark.text, 0});
        // A change at `origin` itself has no pass before it to sit on. The test also keeps the
        // unsigned subtraction from wrapping.
        for (const PublishedRate& change : second.rates)
            if (change.from > origin)
                events.push_back(
                    {Pass::lastBeforeSample(change.from - origin), {}, change.samplesPerSecond});
        current = std::move(second);
    }
    // Seconds the broker lost leave the level at zero until the next that came.
    if (index < current->first) return {Heard::What::Sample, zeroLevel};
    return {Heard::What::Sample, current->samples[size_t(index - current->first)]};
}

void StationFeed::eventsDue(Pass pass, InputEvents& due) {
    while (!events.empty() && events.front().pass <= pass) {
        // A rate of 0 tells a mark from a change of rate.
        if (events.front().rate > 0)
            due.rates.push_back(events.front().rate);
        else
            due.marks.push_back(std::move(events.front().mark));
        events.pop_front();
    }
}
