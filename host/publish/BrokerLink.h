#pragma once

#include "host/options/BrokerAddress.h"
#include "host/publish/BrokerCredentials.h"

#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>

struct mosquitto;

// How to reach a broker: where, as whom, and for TLS, the certificates its own is checked
// against (empty: the system's).
struct BrokerSettings {
    BrokerAddress address;
    std::optional<BrokerCredentials> credentials;
    std::string caFile;
};

// What the link tells as the network goes, on libmosquitto's own thread.
struct BrokerEvents {
    std::function<void()> connected;
    std::function<void(const std::string& reason)> refused;      // the broker said no
    std::function<void(const std::string& reason)> disconnected; // lost, not asked for
    std::function<void(int messageId)> delivered;                // a QoS 1 message acknowledged
    std::function<void(std::string_view topic, std::string_view payload)> received;
};

// A connection to an MQTT broker through libmosquitto, its network in a thread of its own that
// tries again after any failure, whatever libmosquitto makes of it (its own thread gives up
// after a failed TLS handshake), waiting 1 s, then longer, at most 5 s, for as long as the link
// lasts. TLS verifies the broker's certificate and its host name, always.
class BrokerLink {
public:
    // Nothing, with the reason in `error`, when the settings cannot be used (a CA file that
    // cannot be read).
    static std::unique_ptr<BrokerLink> make(const BrokerSettings& settings, BrokerEvents events,
                                            std::string& error);
    ~BrokerLink();
    BrokerLink(const BrokerLink&) = delete;
    BrokerLink& operator=(const BrokerLink&) = delete;

    // Connects, waiting for the first attempt's answer (empty in `firstAttempt` when it
    // connected, else why not), and starts the network thread, which tries again after a failed
    // attempt or a loss until the broker is there; each failed attempt after the first is told
    // as `disconnected`. False, with the reason in `error`, when the
    // link cannot start at all.
    bool start(std::string& firstAttempt, std::string& error);
    // Hands libmosquitto a QoS 1 message, which it sends, and again after a reconnection until
    // it is acknowledged; false when it was not taken.
    bool publish(const std::string& topic, const std::string& payload, int& messageId);
    // Subscribed again at every connection.
    void subscribeOnConnect(std::string topic) { subscription = std::move(topic); }
    const BrokerAddress& address() const { return settings.address; }

private:
    BrokerLink(BrokerSettings settings, BrokerEvents events);
    static void onConnect(mosquitto*, void* link, int code);
    static void onDisconnect(mosquitto*, void* link, int code);
    static void onPublish(mosquitto*, void* link, int messageId);
    static void onMessage(mosquitto*, void* link, const struct mosquitto_message* message);
    void runNetwork(bool connectedFirst);
    // Waits `seconds` unless the link is being closed; false when it is.
    bool pause(double seconds);

    BrokerSettings settings;
    BrokerEvents events;
    std::string subscription;
    mosquitto* client = nullptr;
    std::thread network;
    std::atomic<bool> closing{false};
    std::atomic<bool> answered{false}; // the broker took a connection since the network last looked
    std::mutex closingLock;            // for the wait between attempts
    std::condition_variable closed;
};
