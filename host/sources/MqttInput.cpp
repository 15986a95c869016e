#include "host/sources/MqttInput.h"

#include "host/base/ExitCodes.h"
#include "host/base/LogMetadata.h"
#include "host/base/Quoting.h"
#include "host/base/Signals.h"
#include "host/publish/BrokerLink.h"
#include "host/publish/StationMessages.h"
#include "host/sources/Level.h"
#include "platform/MachineHost.h"

#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdlib>
#include <deque>
#include <mutex>

namespace {

constexpr auto firstSecondWait = std::chrono::seconds(60);
// A connection that fails past libmosquitto's retrying (a TLS check, for one) says nothing.
constexpr auto connectionWait = std::chrono::seconds(10);
constexpr auto checkEvery = std::chrono::milliseconds(100); // for a stop, while waiting

// A mark or a change of rate, by the pass of this run it is due at.
struct DueEvent {
    Pass pass;
    std::string mark;
    double rate = 0; // 0: a mark
};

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
        first = seconds.front();
        origin = first.first;
        runStart = first.start;
        return true;
    }

    // The station's account of its run from the first second heard.
    RunFacts facts() const {
        RunFacts facts;
        facts.samplesPerSecond = first.samplesPerSecond;
        facts.start = isoLocalTime(std::time_t(std::floor(first.time)));
        return facts;
    }

    uint8_t convert(double) override { return zeroLevel; }
    uint8_t convertNumbered(Pass pass, double) override {
        const uint64_t index = origin + pass.sampleIndex();
        while (!current || index >= current->first + current->samples.size()) {
            if (current && current->end) {
                if (stopAtEnd) throw MachineHalt{0, {}};
                return zeroLevel;
            }
            takeNextSecond();
        }
        // Seconds the broker lost leave the level at zero until the next that came.
        if (index < current->first) return zeroLevel;
        return current->samples[size_t(index - current->first)];
    }

    bool bringsEvents() const override { return true; }
    void eventsDue(Pass pass, InputEvents& due) override {
        while (!events.empty() && events.front().pass <= pass) {
            if (events.front().rate > 0)
                due.rates.push_back(events.front().rate);
            else
                due.marks.push_back(std::move(events.front().mark));
            events.pop_front();
        }
    }

private:
    // Called on libmosquitto's thread.
    void receive(std::string_view payload) {
        std::string error;
        auto second = decodeStationSecond(payload, error);
        if (!second) return; // not a station's: passed over
        std::lock_guard hold(lock);
        // Another run of the station (it started again) is not the one charted.
        if (runStart && second->start != *runStart) return;
        seconds.push_back(std::move(*second));
        arrived.notify_all();
    }

    // The next second after the current one, waited for; a stop ends the run.
    void takeNextSecond() {
        std::unique_lock hold(lock);
        while (true) {
            while (!seconds.empty()) {
                StationSecond second = std::move(seconds.front());
                seconds.pop_front();
                const uint64_t end = second.first + second.samples.size();
                const uint64_t reached = current ? current->first + current->samples.size() : 0;
                // A second sent again after a reconnection is passed over.
                if (current && end <= reached && !second.end) continue;
                for (const PublishedMark& mark : second.marks)
                    if (mark.after >= origin)
                        events.push_back({Pass::takingSample(mark.after - origin), mark.text, 0});
                for (const PublishedRate& change : second.rates)
                    if (change.from > origin)
                        events.push_back({Pass::lastBeforeSample(change.from - origin),
                                          {},
                                          change.samplesPerSecond});
                current = std::move(second);
                return;
            }
            if (const int signal = pendingStopSignal())
                throw MachineHalt{exitSignalBase + signal, {}};
            arrived.wait_for(hold, checkEvery);
        }
    }

    bool stopAtEnd;
    std::unique_ptr<BrokerLink> link;
    StationSecond first;
    uint64_t origin = 0; // the station's number of this run's first sample
    std::optional<StationSecond> current;
    std::deque<DueEvent> events;

    std::mutex lock; // guards what follows, shared with libmosquitto's thread
    std::condition_variable arrived;
    std::deque<StationSecond> seconds;
    std::string refusal;
    bool connected = false;
    std::optional<double> runStart; // the start of the run charted, once one is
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
