#pragma once

#include "host/publish/BrokerLink.h"
#include "host/publish/PublishBacklog.h"
#include "host/publish/SamplePublisher.h"
#include "host/publish/StationMessages.h"

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <memory>
#include <mutex>
#include <optional>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

// The backlog kept for a broker that is away: an hour of messages at one a second, and at most
// 64 MB of them.
inline constexpr size_t publishBacklogMessages = 3600;
inline constexpr size_t publishBacklogBytes = size_t(64) << 20;

// Publishes a run on an MQTT broker (QoS 1): a message a second of its samples on the topic,
// and its marks and changes of rate on TOPIC/mark and TOPIC/rate. The run only hands messages
// to a bounded backlog; a thread of its own hands them on to libmosquitto while the broker is
// there, a few at a time, so that a broker away or slow never holds up the run, and what waits
// is sent when it is back.
class MqttPublisher final : public SamplePublisher {
public:
    // Nothing, with the reason in `error`, when the broker's settings cannot be used.
    static std::unique_ptr<MqttPublisher> open(const BrokerSettings& settings, std::string& error);
    ~MqttPublisher() override;
    MqttPublisher(const MqttPublisher&) = delete;
    MqttPublisher& operator=(const MqttPublisher&) = delete;

    void started(double samplesPerSecond) override;
    void add(uint64_t sample, double seconds, uint8_t raw) override {
        messages->add(sample, seconds, raw, ready);
        if (!ready.empty()) handOver();
    }
    void marked(const std::string& text) override;
    void rateChanged(uint64_t fromSample, double samplesPerSecond) override;
    void keepCurrent(std::ostream* notices) override;

    // The run has ended: its last second is published, and the broker given up to `seconds` to
    // take what waits. Says on `notices` what was not sent.
    void finish(std::ostream& notices, double seconds);

private:
    explicit MqttPublisher(const BrokerSettings& settings);
    void handOver();
    void sendWaiting();
    void note(std::string line);
    void noteLoss();

    std::string url;
    std::string topic;
    std::optional<StationSeconds> messages; // the run's thread's alone
    std::vector<StationMessage> ready;      // made and not yet handed over

    std::mutex lock; // guards what follows, shared with the sender and the network thread
    std::condition_variable changed;
    PublishBacklog backlog{publishBacklogMessages, publishBacklogBytes};
    bool connected = false;
    bool heardOnce = false; // connected at least once
    bool away = false;      // said to be away, and not yet said to be back
    bool stopping = false;
    size_t inFlight = 0;
    uint64_t notTaken = 0; // refused by libmosquitto: too large, or out of memory
    std::vector<std::string> notices;
    std::atomic<bool> noticesWaiting{false}; // read by the run without the lock

    std::unique_ptr<BrokerLink> link;
    std::thread sender;
};
