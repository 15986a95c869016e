#pragma once

#include "host/options/BrokerAddress.h"
#include "host/publish/BrokerCredentials.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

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

// A connection to an MQTT broker through libmosquitto, its network in libmosquitto's own
// thread, reconnecting by itself after a loss. TLS verifies the broker's certificate and its
// host name, always.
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
    // attempt or a loss until the broker is there. False, with the reason in `error`, when the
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

    BrokerSettings settings;
    BrokerEvents events;
    std::string subscription;
    mosquitto* client = nullptr;
    bool running = false;
};
