/*
 * Plays a station's messages from a broker as one sample a conversion. The callbacks run on
 * libmosquitto's thread and only queue decoded seconds and notices under `lock`; the run's thread
 * moves the seconds into `feed`, which it alone touches, and writes the notices. open() must have
 * returned true before samples, facts or events are asked for, as it is what fills `feed`. Before
 * each conversion waitsBefore() decides whether the run waits or goes on, so that
 * convertNumbered() need not wait itself.
 */
#include "host/sources/MqttInput.h"

#include "host/base/Quoting.h"
#include "host/base/Signals.h"
#include "host/publish/BrokerLink.h"
#include "host/publish/StationMessages.h"
#include "host/sources/LateSamples.h"
#include "host/sources/Level.h"
#include "host/sources/StationFeed.h"
#include "platform/MachineHost.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <deque>
#include <mutex>
#include <vector>

namespace {

constexpr auto firstSecondWait = std::chrono::seconds(60);
// A first connection that fails in its handshake (a TLS check, for one) says nothing.
constexpr auto connectionWait = std::chrono::seconds(10);
constexpr auto checkEvery = std::chrono::milliseconds(100); // for a stop, while waiting

class MqttInput final : public AnalogInput {
public:
    MqttInput(bool stopAtEnd, std::ostream* notices) : stopAtEnd(stopAtEnd), notices(notices) {}
    // The network thread ends before what its callbacks touch goes.
    ~MqttInput() override { link.reset(); }
    // The broker's callbacks keep `this`, so the object must stay at the address it was built at.
    MqttInput(const MqttInput&) = delete;
    MqttInput& operator=(const MqttInput&) = delete;

    // Blocks until a first second, a refusal, a stop signal or a time limit. After false, `error`
    // holds the reason and `feed` is still empty.
    bool open(const BrokerSettings& settings, std::string& error) {
        BrokerEvents events{
            .connected =
                [this] {
                    std::lock_guard hold(lock);
                    connected = true;
                    if (away) note("connected to " + url + " again");
                    away = false;
                },
            .refused =
                [this](const std::string& reason) {
                    std::lock_guard hold(lock);
                    refusal = reason;
                    arrived.notify_all();
                },
            .disconnected =
                [this](const std::string& reason) {
                    std::lock_guard hold(lock);
                    // Said once a loss: while `away` is set, further failures add no notice.
                    if (!away)
                        note(url + " cannot be reached (" + reason +
                             "); the chart goes on at the zero level until it is back");
                    away = true;
                },
            .delivered = {},
            .received = [this](std::string_view, std::string_view payload) { receive(payload); }};
        link = BrokerLink::make(settings, std::move(events), error);
        if (!link) return false;
        link->subscribeOnConnect(settings.address.topic);
        // Set before start(), as the callbacks put it in their notices.
        url = inQuotes(brokerUrl(settings.address));
        std::string firstAttempt;
        if (!link->start(firstAttempt, error)) return false;
        // start() can return true and still tell of a failed first attempt; that ends the opening
        // too.
        if (!firstAttempt.empty()) {
            error = url + " cannot be reached: " + firstAttempt;
            return false;
        }
        std::unique_lock hold(lock);
        const auto until = std::chrono::steady_clock::now() + firstSecondWait;
        const auto answerBy = std::chrono::steady_clock::now() + connectionWait;
        // Waiting releases the lock, so that receive() can queue. A stop signal and a made
        // connection notify nobody, hence the look every 100 ms. Connected after 3 s, the wait may
        // last the full 60 s; still unconnected at 10 s, it ends there.
        while (seconds.empty() && refusal.empty() && pendingStopSignal() == 0 &&
               std::chrono::steady_clock::now() < until &&
               (connected || std::chrono::steady_clock::now() < answerBy))
            arrived.wait_for(hold, checkEvery);
        if (!connected && seconds.empty() && refusal.empty() && pendingStopSignal() == 0) {
            error = url + " cannot be reached: no connection within 10 s";
            return false;
        }
        // A refusal counts even if a second has been queued as well.
        if (!refusal.empty()) {
            error = url + " refused the connection: " + refusal;
            return false;
        }
        if (seconds.empty()) {
            error = pendingStopSignal() != 0 ? "stopped while waiting for " + url
                                             : "no station published on " + url + " within 60 s";
            return false;
        }
        // Only the first second goes in here; others already queued stay for sampleOf() to fetch.
        feed.emplace(std::move(seconds.front()));
        seconds.pop_front();
        return true;
    }

    RunFacts facts() const { return feed->facts(); }

    // Without a pass there is no sample number to look up in the feed.
    uint8_t convert(double) override { return zeroLevel; }
    uint8_t convertNumbered(Pass pass, double) override {
        const StationFeed::Heard heard = sampleOf(pass);
        if (heard.what == StationFeed::Heard::What::Sample) return heard.raw;
        if (heard.what == StationFeed::Heard::What::Ended && stopAtEnd) throw MachineHalt{0, {}};
        return zeroLevel; // after the station's end, or late: the run went on without it
    }

    // True keeps the run before `next`, and the call is then repeated for the same pass: the first
    // late call notes the time and the later ones measure from it. At 1.9 s the answer is still to
    // wait, at 2.0 s to go on.
    bool waitsBefore(Pass next, bool keyTyped) override {
        // The flag is only a hint, so relaxed order is enough: the lines are read under the lock,
        // and a notice missed now is said at a later call.
        if (noticesWaiting.load(std::memory_order_relaxed)) sayNotices();
        // The station's end counts as arrived too, so nobody waits for samples after it.
        const bool arrived = sampleOf(next).what != StationFeed::Heard::What::Waiting;
        const bool waiting = !arrived && !silent;
        // The clock is read only while a second is late and waited for.
        const auto now =
            waiting ? std::chrono::steady_clock::now() : std::chrono::steady_clock::time_point();
        if (!waiting)
            waitingSince.reset();
        else if (!waitingSince)
            waitingSince = now;
        const LateSampleStep step = lateSampleStep(
            {.come = arrived,
             .silent = silent,
             .waitedSeconds =
                 waiting ? std::chrono::duration<double>(now - *waitingSince).count() : 0.0,
             .keyTyped = keyTyped});
        // Stays set from pass to pass, so one late burst costs one wait and not one a sample; the
        // next sample that has come clears it.
        silent = step == LateSampleStep::GoOnSilent;
        return step == LateSampleStep::Wait;
    }

    bool bringsEvents() const override { return true; }
    void eventsDue(Pass pass, InputEvents& due) override { feed->eventsDue(pass, due); }

private:
    // Called on libmosquitto's thread.
    void receive(std::string_view payload) {
        std::string error;
        auto second = decodeStationSecond(payload, error);
        if (!second) return; // not a station's: passed over
        // Taken only after decoding, so that the run is not held up by it.
        std::lock_guard hold(lock);
        seconds.push_back(std::move(*second));
        arrived.notify_all();
    }

    // The sample of `pass`, from the seconds that have arrived; never waits.
    StationFeed::Heard sampleOf(Pass pass) {
        // The feed is asked first without the lock, which is needed only once its seconds have run
        // out.
        StationFeed::Heard heard = feed->sampleOf(pass);
        if (heard.what != StationFeed::Heard::What::Waiting) return heard;
        {
            std::lock_guard hold(lock);
            if (seconds.empty()) return heard;
            for (StationSecond& second : seconds)
                feed->take(std::move(second));
            seconds.clear();
        }
        // Asked again, as the seconds just taken may still all lie before this pass.
        return feed->sampleOf(pass);
    }

    // Called with the lock held, on libmosquitto's thread; said on the run's.
    void note(std::string line) {
        pendingNotices.push_back("chartrec: input: " + std::move(line) + "\n");
        noticesWaiting = true;
    }

    void sayNotices() {
        // The lines are swapped out under the lock and written after it, so that a slow stream
        // does not hold up the network thread.
        std::vector<std::string> lines;
        {
            std::lock_guard hold(lock);
            lines.swap(pendingNotices);
            // Cleared under the lock that note() sets it under, so a notice added meanwhile cannot
            // lose its flag.
            noticesWaiting = false;
        }
        if (notices)
            for (const std::string& line : lines)
                *notices << line << std::flush;
    }

    bool stopAtEnd;
    std::ostream* notices;
    std::string url; // as the notices name it
    std::unique_ptr<BrokerLink> link;
    std::optional<StationFeed> feed; // from the first second heard
    bool silent = false;             // went on without a late second, and none has come since
    // When the wait for the late sample began; empty while none is waited for.
    std::optional<std::chrono::steady_clock::time_point> waitingSince;

    std::mutex lock; // guards what follows, shared with libmosquitto's thread
    std::condition_variable arrived;
    std::deque<StationSecond> seconds;
    std::string refusal;
    // Stays true once set: a later loss shows in `away` alone.
    bool connected = false;
    bool away = false; // said to be lost, and not yet said to be back
    std::vector<std::string> pendingNotices;
    std::atomic<bool> noticesWaiting{false}; // read by the run without the lock
};

} // namespace

std::optional<HeardStation> openMqttInput(const InputSetting& setting, bool stopAtEnd,
                                          const std::string& credentialsFile,
                                          const std::string& caFile, std::ostream* notices,
                                          std::string& error) {
    BrokerSettings settings{.address = setting.broker, .credentials = {}, .caFile = caFile};
    std::string fault;
    if (!readBrokerCredentials(credentialsFile, std::getenv, settings.credentials, fault)) {
        error = fault;
        return std::nullopt;
    }
    auto input = std::make_unique<MqttInput>(stopAtEnd, notices);
    if (!input->open(settings, fault)) {
        error = "input " + fault;
        return std::nullopt;
    }
    // Read before `input` is moved into the result.
    RunFacts facts = input->facts();
    return HeardStation{std::move(input), std::move(facts)};
}
