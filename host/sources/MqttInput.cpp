#include "host/sources/MqttInput.h"

#include "host/base/ExitCodes.h"
#include "host/base/Quoting.h"
#include "host/base/Signals.h"
#include "host/publish/BrokerLink.h"
#include "host/publish/StationMessages.h"
#include "host/sources/Level.h"
#include "host/sources/StationFeed.h"
#include "platform/MachineHost.h"

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <deque>
#include <mutex>

namespace {

constexpr auto firstSecondWait = std::chrono::seconds(60);
// A connection that fails past libmosquitto's retrying (a TLS check, for one) says nothing.
constexpr auto connectionWait = std::chrono::seconds(10);
constexpr auto checkEvery = std::chrono::milliseconds(100); // for a stop, while waiting

class MqttInput final : public AnalogInput {
public:
    explicit MqttInput(bool stopAtEnd) : stopAtEnd(stopAtEnd) {}

    bool open(const BrokerSettings& settings, std::string& error) {
        BrokerEvents events{
            .connected =
                [this] {
                    std::lock_guard hold(lock);
                    connected = true;
                },
            .refused =
                [this](const std::string& reason) {
                    std::lock_guard hold(lock);
                    refusal = reason;
                    arrived.notify_all();
                },
            .disconnected = {},
            .delivered = {},
            .received = [this](std::string_view, std::string_view payload) { receive(payload); }};
        link = BrokerLink::make(settings, std::move(events), error);
        if (!link) return false;
        link->subscribeOnConnect(settings.address.topic);
        const std::string url = inQuotes(brokerUrl(settings.address));
        std::string firstAttempt;
        if (!link->start(firstAttempt, error)) return false;
        if (!firstAttempt.empty()) {
            error = url + " cannot be reached: " + firstAttempt;
            return false;
        }
        std::unique_lock hold(lock);
        const auto until = std::chrono::steady_clock::now() + firstSecondWait;
        const auto answerBy = std::chrono::steady_clock::now() + connectionWait;
        while (seconds.empty() && refusal.empty() && pendingStopSignal() == 0 &&
               std::chrono::steady_clock::now() < until &&
               (connected || std::chrono::steady_clock::now() < answerBy))
            arrived.wait_for(hold, checkEvery);
        if (!connected && seconds.empty() && refusal.empty() && pendingStopSignal() == 0) {
            error = url + " cannot be reached: no connection within 10 s";
            return false;
        }
        if (!refusal.empty()) {
            error = url + " refused the connection: " + refusal;
            return false;
        }
        if (seconds.empty()) {
            error = pendingStopSignal() != 0 ? "stopped while waiting for " + url
                                             : "no station published on " + url + " within 60 s";
            return false;
        }
        feed.emplace(std::move(seconds.front()));
        seconds.pop_front();
        return true;
    }

    RunFacts facts() const { return feed->facts(); }

    uint8_t convert(double) override { return zeroLevel; }
    uint8_t convertNumbered(Pass pass, double) override {
        for (;;) {
            const StationFeed::Heard heard = feed->sampleOf(pass);
            if (heard.what == StationFeed::Heard::What::Sample) return heard.raw;
            if (heard.what == StationFeed::Heard::What::Ended) {
                if (stopAtEnd) throw MachineHalt{0, {}};
                return zeroLevel;
            }
            feed->take(nextSecond());
        }
    }

    bool bringsEvents() const override { return true; }
    void eventsDue(Pass pass, InputEvents& due) override { feed->eventsDue(pass, due); }

private:
    // Called on libmosquitto's thread.
    void receive(std::string_view payload) {
        std::string error;
        auto second = decodeStationSecond(payload, error);
        if (!second) return; // not a station's: passed over
        std::lock_guard hold(lock);
        seconds.push_back(std::move(*second));
        arrived.notify_all();
    }

    // The next second that arrived, waited for; a stop ends the run.
    StationSecond nextSecond() {
        std::unique_lock hold(lock);
        while (seconds.empty()) {
            if (const int signal = pendingStopSignal())
                throw MachineHalt{exitSignalBase + signal, {}};
            arrived.wait_for(hold, checkEvery);
        }
        StationSecond second = std::move(seconds.front());
        seconds.pop_front();
        return second;
    }

    bool stopAtEnd;
    std::unique_ptr<BrokerLink> link;
    std::optional<StationFeed> feed; // from the first second heard

    std::mutex lock; // guards what follows, shared with libmosquitto's thread
    std::condition_variable arrived;
    std::deque<StationSecond> seconds;
    std::string refusal;
    bool connected = false;
};

} // namespace

std::optional<HeardStation> openMqttInput(const InputSetting& setting, bool stopAtEnd,
                                          const std::string& credentialsFile,
                                          const std::string& caFile, std::string& error) {
    BrokerSettings settings{.address = setting.broker, .credentials = {}, .caFile = caFile};
    std::string fault;
    if (!readBrokerCredentials(credentialsFile, std::getenv, settings.credentials, fault)) {
        error = fault;
        return std::nullopt;
    }
    auto input = std::make_unique<MqttInput>(stopAtEnd);
    if (!input->open(settings, fault)) {
        error = "input " + fault;
        return std::nullopt;
    }
    RunFacts facts = input->facts();
    return HeardStation{std::move(input), std::move(facts)};
}
