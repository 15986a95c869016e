/*
 * Carries a run's messages to an MQTT broker across threads that meet at one mutex. The run's
 * thread fills `ready` without the lock, and handOver moves it into the bounded backlog. The
 * sender thread pops from there and gives each message to the link, while the link's callbacks
 * record the connection and the acknowledgements that let the sender go on. Notices from any of
 * them queue up under the lock and are written to a stream in keepCurrent, on the caller's thread.
 * started must come before add, which uses `messages` unchecked.
 */
#include "host/publish/MqttPublisher.h"

#include "host/base/Quoting.h"
#include "host/base/Signals.h"

#include <algorithm>
#include <chrono>

namespace {

// Messages handed to libmosquitto and not yet acknowledged: enough to keep a loopback or a
// distant broker busy, few enough that the backlog, not libmosquitto, holds what waits.
constexpr size_t mostInFlight = 20;
constexpr double awayWaitSeconds = 2; // at the end, for a broker away to come back
constexpr auto unansweredWait = std::chrono::seconds(5);

double wallClockNow() {
    return std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch())
        .count();
}

std::string samplesText(uint64_t count) {
    return std::to_string(count) + (count == 1 ? " sample" : " samples");
}

} // namespace

// The callbacks keep a raw pointer, so the object is on the heap at a fixed address before the
// link is made. The sender starts last because sendWaiting uses `link` at once. When no link can
// be made, the destructor runs with no thread to join.
std::unique_ptr<MqttPublisher> MqttPublisher::open(const BrokerSettings& settings,
                                                   std::string& error) {
    std::unique_ptr<MqttPublisher> publisher(new MqttPublisher(settings));
    MqttPublisher* self = publisher.get();
    BrokerEvents events{
        .connected =
            [self] {
                std::lock_guard hold(self->lock);
                self->connected = true;
                self->heardOnce = true;
                // `away` is still false at a first connection without trouble, so that one is
                // silent.
                if (self->away) self->note("publishing: connected to " + self->url + " again");
                self->away = false;
                self->changed.notify_all();
            },
        .refused =
            [self](const std::string& reason) {
                std::lock_guard hold(self->lock);
                self->connected = false;
                // Repeated refusals are said once: `away` stays set until a connection clears it.
                if (!self->away)
                    self->note("publishing: " + self->url + " refused the connection (" + reason +
                               "); the run goes on, and its messages wait");
                self->away = true;
            },
        .disconnected =
            [self](const std::string& reason) {
                std::lock_guard hold(self->lock);
                self->connected = false;
                // A disconnection while stopping is the publisher's own doing and no news.
                if (!self->away && !self->stopping)
                    self->note("publishing: " + self->url + " cannot be reached (" + reason +
                               "); the run goes on, and up to an hour of its messages wait");
                self->away = true;
            },
        .delivered =
            [self](int) {
                std::lock_guard hold(self->lock);
                // The count is unsigned: taken below 0 it would wrap to a huge number, and the
                // sender would never again find room in flight.
                if (self->inFlight > 0) --self->inFlight;
                self->changed.notify_all();
            },
        .received = {}};
    publisher->link = BrokerLink::make(settings, std::move(events), error);
    if (!publisher->link) return nullptr;
    publisher->sender = std::thread([self] { self->sendWaiting(); });
    return publisher;
}

MqttPublisher::MqttPublisher(const BrokerSettings& settings)
    : url(inQuotes(brokerUrl(settings.address))), topic(settings.address.topic) {}

MqttPublisher::~MqttPublisher() {
    {
        std::lock_guard hold(lock);
        stopping = true;
        changed.notify_all();
    }
    // After finish the thread is already joined, so this does nothing then.
    if (sender.joinable()) sender.join();
    link.reset(); // disconnects and ends the network thread before the callbacks' owner goes
}

void MqttPublisher::started(double samplesPerSecond) {
    messages.emplace(topic, wallClockNow(), samplesPerSecond);
}

void MqttPublisher::marked(const std::string& text) {
    // Before started there is no sample numbering to place a mark in, so the mark is dropped.
    if (!messages) return;
    messages->mark(text, ready);
    handOver();
}

void MqttPublisher::rateChanged(uint64_t fromSample, double samplesPerSecond) {
    if (!messages) return;
    messages->rateChanged(fromSample, samplesPerSecond, ready);
    handOver();
}

void MqttPublisher::handOver() {
    {
        std::lock_guard hold(lock);
        for (StationMessage& message : ready)
            backlog.push(std::move(message));
        changed.notify_all();
    }
    // The messages were moved from but still stand in the vector; left there, they would be pushed
    // again as hollow ones. Only the run's side touches `ready`, so no lock is needed.
    ready.clear();
}

void MqttPublisher::sendWaiting() {
    // Connected from this thread: a broker that does not answer holds up no more than it.
    std::string firstAttempt, error;
    // Called without the lock, which the callbacks take and which handOver needs on the run's
    // thread while this blocks.
    const bool started = link->start(firstAttempt, error);
    std::unique_lock hold(lock);
    // The thread ends here, yet the run keeps pushing: the backlog stays within its bounds, and
    // finish counts what is left as not taken.
    if (!started) {
        note("publishing: " + error + "; nothing is published");
        return;
    }
    // A callback may have said the broker is away before the lock was taken here; it is not said
    // twice.
    if (!firstAttempt.empty() && !away) {
        note("publishing: " + url + " cannot be reached (" + firstAttempt +
             "); the run goes on, and up to an hour of its messages wait");
        away = true;
    }
    // A connection that fails past libmosquitto's retrying (a TLS check, for one) says nothing:
    // a broker not there within a while is said to be away.
    const auto begun = std::chrono::steady_clock::now();
    while (true) {
        // The one-second limit lets the check for an unanswered connection run even when nothing
        // notifies. With 20 in flight the sender sleeps; an acknowledgement makes it 19, and one
        // more message goes out.
        const bool due = changed.wait_for(hold, std::chrono::seconds(1), [this] {
            return stopping || (connected && inFlight < mostInFlight && !backlog.empty());
        });
        if (stopping) return;
        if (!connected && !away && !heardOnce &&
            std::chrono::steady_clock::now() - begun > unansweredWait) {
            note("publishing: " + url +
                 " cannot be reached (no connection within 5 s); the run goes on, and up to an "
                 "hour of its messages wait");
            away = true;
        }
        if (!due) continue;
        // The backlog cannot be empty here: `due` was found true under the lock, which has been
        // held since, and `stopping` is ruled out above.
        StationMessage message = *backlog.pop();
        // Counted before the lock is let go, since the acknowledgement can arrive before publish
        // returns. Counted afterwards, it would find 0, be ignored, and the slot would stay taken.
        ++inFlight;
        hold.unlock();
        int messageId = 0;
        const bool taken = link->publish(message.topic, message.payload, messageId);
        hold.lock();
        // No acknowledgement will come for a message not taken, so its slot is given back here.
        // The message is counted, not queued again.
        if (!taken) {
            --inFlight;
            ++notTaken;
        }
        // Sent all that waited after some was given up: what was lost is said now.
        if (backlog.empty() && backlog.lost()) noteLoss();
    }
}

// The caller holds `lock`; taking it here would deadlock, as std::mutex is not recursive.
void MqttPublisher::note(std::string line) {
    notices.push_back("chartrec: " + std::move(line) + "\n");
    noticesWaiting = true;
}

// Called with `lock` held. Two lost seconds of 100 samples each from sample 0 read "2 messages
// were given up, 200 samples (0 to 199)"; when only marks or rates were lost, no range is given.
void MqttPublisher::noteLoss() {
    const BacklogLoss loss = backlog.takeLoss();
    std::string line = "publishing: the broker was away longer than the backlog holds; " +
                       std::to_string(loss.messages) +
                       (loss.messages == 1 ? " message was" : " messages were") + " given up";
    if (loss.samples > 0)
        line += ", " + samplesText(loss.samples) + " (" + std::to_string(loss.firstSample) +
                " to " + std::to_string(loss.lastSample) + ")";
    note(line + "; the log has them");
}

void MqttPublisher::keepCurrent(std::ostream* out) {
    // A cheap look without the lock. The flag orders nothing, since the notices are read under the
    // lock; one set just now is seen at a later call.
    if (!noticesWaiting.load(std::memory_order_relaxed)) return;
    std::vector<std::string> lines;
    {
        std::lock_guard hold(lock);
        // Swapped out so that a slow stream is written to without the lock. With a null `out` the
        // notices are dropped.
        lines.swap(notices);
        noticesWaiting = false;
    }
    if (out)
        for (const std::string& line : lines)
            *out << line;
}

void MqttPublisher::finish(std::ostream& out, double seconds) {
    if (messages) {
        messages->finish(ready);
        handOver();
    }
    {
        // Waited for a while, in steps that a further stop ends (a run stopped by SIGTERM still
        // sends its last); a broker away is given less of it.
        const int stopsBefore = stopRequestCount();
        std::unique_lock hold(lock);
        const auto begun = std::chrono::steady_clock::now();
        const auto waited = [&] {
            return std::chrono::duration<double>(std::chrono::steady_clock::now() - begun).count();
        };
        // An empty backlog is not enough: a popped message counts as sent once acknowledged. The
        // limit is worked out anew each turn: with `seconds` 10, a broker lost after 3 s ends the
        // wait at once, as 3 is past the 2 allowed. The 100 ms steps are for the stop count, which
        // does not notify `changed`.
        while (!(backlog.empty() && inFlight == 0) && stopRequestCount() == stopsBefore &&
               waited() < (connected ? seconds : std::min(seconds, awayWaitSeconds)))
            changed.wait_for(hold, std::chrono::milliseconds(100));
        const uint64_t waiting = backlog.size() + inFlight;
        // When `away` is set, the trouble has been said already.
        if (!heardOnce && !away)
            note("publishing: " + url + " cannot be reached (no connection while the run went on)");
        if (backlog.lost()) noteLoss();
        if (waiting > 0)
            note("publishing: " + std::to_string(waiting) +
                 (waiting == 1 ? " message was" : " messages were") + " not taken by " + url +
                 " before the run ended; the log has them");
        if (notTaken > 0)
            note("publishing: libmosquitto refused " + std::to_string(notTaken) +
                 (notTaken == 1 ? " message" : " messages") + " (too large or out of memory)");
        // Set after the counts are taken, because the sender leaves its loop on it and sends no
        // more of the backlog. The lock is released before the join, as the sender needs it to
        // wake.
        stopping = true;
        changed.notify_all();
    }
    if (sender.joinable()) sender.join();
    // After the join, so that the sender's last notices are written too.
    keepCurrent(&out);
}
