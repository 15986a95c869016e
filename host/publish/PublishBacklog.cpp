/*
 * Queues messages within a count and a byte limit by dropping from the front, tallying what was
 * dropped until takeLoss collects it.
 */
#include "host/publish/PublishBacklog.h"

#include <algorithm>
#include <utility>

PublishBacklog::PublishBacklog(size_t messages, size_t payloadBytes)
    : mostMessages(std::max<size_t>(1, messages)), mostBytes(payloadBytes) {}

void PublishBacklog::push(StationMessage message) {
    // An empty queue ends the loop, so a message larger than `mostBytes` on its own is still kept,
    // alone.
    while (!waiting.empty() &&
           (waiting.size() + 1 > mostMessages || bytes + message.payload.size() > mostBytes))
        giveUpOldest();
    bytes += message.payload.size();
    waiting.push_back(std::move(message));
}

std::optional<StationMessage> PublishBacklog::pop() {
    if (waiting.empty()) return std::nullopt;
    StationMessage message = std::move(waiting.front());
    waiting.pop_front();
    bytes -= message.payload.size();
    return message;
}

BacklogLoss PublishBacklog::takeLoss() {
    return std::exchange(loss, {});
}

void PublishBacklog::giveUpOldest() {
    const StationMessage& oldest = waiting.front();
    ++loss.messages;
    if (oldest.samples > 0) {
        if (loss.samples == 0) loss.firstSample = oldest.firstSample;
        loss.samples += oldest.samples;
        // 50 samples from 100 end at 149.
        loss.lastSample = oldest.firstSample + oldest.samples - 1;
    }
    bytes -= oldest.payload.size();
    waiting.pop_front();
}
