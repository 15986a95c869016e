/*
 * Keeps one MQTT client connected and turns libmosquitto's C callbacks into BrokerEvents. make
 * configures the client, start makes the first attempt and launches the thread, and runNetwork
 * then alternates between serving the connection and waiting to reconnect. The events run on that
 * network thread, so what they touch must be fit for use beside the caller's threads and outlive
 * the link. The topic to subscribe to is read there without a lock and must be set before start.
 * Destroying the link stops and joins the thread, so it must not be done from an event.
 */
#include "host/publish/BrokerLink.h"

#include "host/base/Quoting.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cstring>
#include <mosquitto.h>
#include <system_error>

namespace {

// Passed to libmosquitto, which pings the broker when the line is idle this long, so that a silent
// loss is noticed.
constexpr int keepAliveSeconds = 10;
// Tried again a second after a loss, and at most every 5 s while it stays away.
constexpr double retryFirstSeconds = 1, retryMostSeconds = 5;
constexpr int networkWaitMilliseconds = 100; // the longest a close waits for the network thread

// For MOSQ_ERR_ERRNO the reason is in errno, so this must be called before anything else can
// change it.
std::string failureText(int code) {
    return code == MOSQ_ERR_ERRNO ? std::strerror(errno)
           : code == MOSQ_ERR_EAI ? "its host name is not known"
                                  : mosquitto_strerror(code);
}

} // namespace

BrokerLink::BrokerLink(BrokerSettings brokerSettings, BrokerEvents brokerEvents)
    : settings(std::move(brokerSettings)), events(std::move(brokerEvents)) {
    // Paired with the cleanup in the destructor, which also runs when make gives up halfway.
    mosquitto_lib_init();
}

BrokerLink::~BrokerLink() {
    if (client != nullptr) {
        if (network.joinable()) {
            {
                // Set under the lock, or the notification could fall between pause's check and its
                // sleep and be missed. It must also come before the disconnect, lest the thread
                // take the ended connection for a loss and reconnect.
                std::lock_guard hold(closingLock);
                closing = true;
            }
            closed.notify_all();
            mosquitto_disconnect(client);
            // The thread uses the client until it ends, so the client is destroyed only after
            // this.
            network.join();
        }
        mosquitto_destroy(client);
    }
    mosquitto_lib_cleanup();
}

std::unique_ptr<BrokerLink> BrokerLink::make(const BrokerSettings& settings, BrokerEvents events,
                                             std::string& error) {
    std::unique_ptr<BrokerLink> link(new BrokerLink(settings, std::move(events)));
    // A null id has libmosquitto make one up, which it allows only with a clean session (the
    // `true`). The last argument comes back as `user` in each callback; the link stays at this
    // address, being neither copied nor moved.
    link->client = mosquitto_new(nullptr, true, link.get());
    if (link->client == nullptr) {
        error = "cannot make an MQTT client (out of memory)";
        return nullptr;
    }
    mosquitto* client = link->client;
    mosquitto_int_option(client, MOSQ_OPT_PROTOCOL_VERSION, MQTT_PROTOCOL_V311);
    if (settings.credentials &&
        mosquitto_username_pw_set(client, settings.credentials->username.c_str(),
                                  settings.credentials->password.c_str()) != MOSQ_ERR_SUCCESS) {
        error = "the broker's user name or password cannot be used";
        return nullptr;
    }
    if (settings.address.tls) {
        // The CA file replaces the system's certificates rather than adding to them. The null
        // arguments mean no certificate directory and no client certificate or key.
        const int given = settings.caFile.empty()
                              ? mosquitto_int_option(client, MOSQ_OPT_TLS_USE_OS_CERTS, 1)
                              : mosquitto_tls_set(client, settings.caFile.c_str(), nullptr, nullptr,
                                                  nullptr, nullptr);
        if (given != MOSQ_ERR_SUCCESS) {
            error = settings.caFile.empty()
                        ? std::string("TLS cannot use the system's certificates: ") +
                              mosquitto_strerror(given)
                        : "--publish-ca " + inQuotes(settings.caFile) +
                              " cannot be read as certificates";
            return nullptr;
        }
        // The broker's certificate and its name are checked; there is no way to turn it off.
        mosquitto_tls_opts_set(client, 1, nullptr, nullptr);
        mosquitto_tls_insecure_set(client, false);
    }
    // Published from the run's threads while the network thread reads and writes.
    mosquitto_threaded_set(client, true);
    mosquitto_connect_callback_set(client, onConnect);
    mosquitto_disconnect_callback_set(client, onDisconnect);
    mosquitto_publish_callback_set(client, onPublish);
    mosquitto_message_callback_set(client, onMessage);
    return link;
}

bool BrokerLink::start(std::string& firstAttempt, std::string& error) {
    // The first attempt waits for its answer; after it, and after any loss, the network thread
    // tries again by itself, however that attempt went.
    const int connected = mosquitto_connect(client, settings.address.host.c_str(),
                                            settings.address.port, keepAliveSeconds);
    // Invalid arguments would fail at every attempt, so only they end here; other failures are
    // reported in `firstAttempt` and left to the thread.
    if (connected == MOSQ_ERR_INVAL) {
        error = "cannot connect to " + inQuotes(brokerUrl(settings.address)) + ": " +
                mosquitto_strerror(connected);
        return false;
    }
    firstAttempt = connected == MOSQ_ERR_SUCCESS ? "" : failureText(connected);
    try {
        // Start a link only once: assigning over a running thread ends the program.
        network = std::thread([this, connected] { runNetwork(connected == MOSQ_ERR_SUCCESS); });
    } catch (const std::system_error& failure) {
        error = std::string("cannot start the MQTT network thread: ") + failure.what();
        return false;
    }
    return true;
}

void BrokerLink::runNetwork(bool connectedFirst) {
    bool linked = connectedFirst;
    // While nothing answers, the waits run 1, 2, 4, 5, 5 seconds, since each is doubled and then
    // capped.
    double retryWait = retryFirstSeconds;
    while (!closing) {
        if (linked) {
            // The callbacks run inside this call. `answered` is looked at before the code, so a
            // connection accepted and lost within one call still resets the wait. A broker that
            // refuses does not set it, and the waits go on growing.
            const int code = mosquitto_loop(client, networkWaitMilliseconds, 1);
            // Answered: the next loss is tried again soon.
            if (answered.exchange(false)) retryWait = retryFirstSeconds;
            if (code == MOSQ_ERR_SUCCESS) continue;
            // libmosquitto tells the loss by its own callback (a failed handshake too).
            linked = false;
        }
        if (!pause(retryWait)) return;
        retryWait = std::min(retryWait * 2, retryMostSeconds);
        // Uses the host, port and keep-alive that start gave to mosquitto_connect, which are kept
        // even when that attempt failed.
        const int code = mosquitto_reconnect(client);
        if (code == MOSQ_ERR_SUCCESS)
            linked = true; // the broker's answer, and a failed handshake, come in the loop
        else if (events.disconnected)
            events.disconnected(failureText(code));
    }
}

bool BrokerLink::pause(double seconds) {
    std::unique_lock hold(closingLock);
    // wait_for returns the predicate's value: false after the full time, which means go on, and
    // true as soon as the link is closing, even if it was before the wait.
    return !closed.wait_for(hold, std::chrono::duration<double>(seconds),
                            [this] { return closing.load(); });
}

bool BrokerLink::publish(const std::string& topic, const std::string& payload, int& messageId) {
    // libmosquitto takes the length as an int. A longer payload is refused here, with `messageId`
    // left untouched.
    if (payload.size() > size_t(INT_MAX)) return false;
    // The 1 is the QoS, and `false` means not retained. The network thread may report the message
    // as delivered before this function has returned its id.
    const int taken = mosquitto_publish(client, &messageId, topic.c_str(), int(payload.size()),
                                        payload.data(), 1, false);
    // Not connected now: libmosquitto keeps a QoS 1 message and sends it when it is.
    return taken == MOSQ_ERR_SUCCESS || taken == MOSQ_ERR_NO_CONN;
}

void BrokerLink::onConnect(mosquitto* client, void* user, int code) {
    auto& link = *static_cast<BrokerLink*>(user);
    if (code != 0) {
        if (link.events.refused) link.events.refused(mosquitto_connack_string(code));
        return;
    }
    link.answered = true;
    // The session is clean, so the broker forgets the subscription with each connection. It is
    // asked for before `connected` is told.
    if (!link.subscription.empty())
        mosquitto_subscribe(client, nullptr, link.subscription.c_str(), 1);
    if (link.events.connected) link.events.connected();
}

void BrokerLink::onDisconnect(mosquitto*, void* user, int code) {
    auto& link = *static_cast<BrokerLink*>(user);
    // Code 0 is the disconnect the destructor asked for, and is not reported.
    if (code != 0 && link.events.disconnected)
        link.events.disconnected(code == MOSQ_ERR_ERRNO ? std::string(std::strerror(errno))
                                                        : mosquitto_strerror(code));
}

void BrokerLink::onPublish(mosquitto*, void* user, int messageId) {
    auto& link = *static_cast<BrokerLink*>(user);
    if (link.events.delivered) link.events.delivered(messageId);
}

void BrokerLink::onMessage(mosquitto*, void* user, const mosquitto_message* message) {
    auto& link = *static_cast<BrokerLink*>(user);
    if (!link.events.received || message->topic == nullptr) return;
    // Both views point into libmosquitto's message, which is freed after the callback; a receiver
    // that keeps them must copy. An empty payload arrives as an empty view.
    link.events.received(message->topic,
                         std::string_view(static_cast<const char*>(message->payload),
                                          size_t(std::max(0, message->payloadlen))));
}
