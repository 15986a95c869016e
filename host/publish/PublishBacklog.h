#pragma once

#include "host/publish/StationMessages.h"

#include <cstddef>
#include <cstdint>
#include <deque>
#include <optional>

// What was given up to keep the backlog in bounds: how many messages, and of the samples'
// messages among them the first sample and the last.
struct BacklogLoss {
    uint64_t messages = 0;
    uint64_t samples = 0;
    uint64_t firstSample = 0, lastSample = 0;
};

// The messages waiting for the broker, oldest first, within `mostMessages` and `mostBytes` of
// payload: a message that would pass either gives up the oldest waiting, which are counted, so
// that what is sent when the broker is back is the latest, without a hole in it.
class PublishBacklog {
public:
    PublishBacklog(size_t mostMessages, size_t mostBytes);

    void push(StationMessage message);
    std::optional<StationMessage> pop();
    bool empty() const { return waiting.empty(); }
    size_t size() const { return waiting.size(); }
    // What was given up since the last call, and forgets it.
    BacklogLoss takeLoss();
    bool lost() const { return loss.messages > 0; }

private:
    void giveUpOldest();

    size_t mostMessages, mostBytes;
    std::deque<StationMessage> waiting;
    size_t bytes = 0;
    BacklogLoss loss;
};
