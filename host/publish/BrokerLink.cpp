#include "host/publish/BrokerLink.h"

#include "host/base/Quoting.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <mosquitto.h>

namespace {

constexpr int keepAliveSeconds = 10;
// Tried again a second after a loss, and at most every 5 s while it stays away.
constexpr unsigned retryFirstSeconds = 1, retryMostSeconds = 5;

} // namespace

BrokerLink::BrokerLink(BrokerSettings brokerSettings, BrokerEvents brokerEvents)
    : settings(std::move(brokerSettings)), events(std::move(brokerEvents)) {
    mosquitto_lib_init();
}

BrokerLink::~BrokerLink() {
    if (client != nullptr) {
        if (running) {
            mosquitto_disconnect(client);
            mosquitto_loop_stop(client, false);
        }
        mosquitto_destroy(client);
    }
    mosquitto_lib_cleanup();
}

std::unique_ptr<BrokerLink> BrokerLink::make(const BrokerSettings& settings, BrokerEvents events,
                                             std::string& error) {
    std::unique_ptr<BrokerLink> link(new BrokerLink(settings, std::move(events)));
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
    mosquitto_reconnect_delay_set(client, retryFirstSeconds, retryMostSeconds, true);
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
    if (connected == MOSQ_ERR_INVAL) {
        error = "cannot connect to " + inQuotes(brokerUrl(settings.address)) + ": " +
                mosquitto_strerror(connected);
        return false;
    }
    firstAttempt = connected == MOSQ_ERR_SUCCESS ? ""
                   : connected == MOSQ_ERR_ERRNO ? std::strerror(errno)
                   : connected == MOSQ_ERR_EAI   ? "its host name is not known"
                                                 : mosquitto_strerror(connected);
    const int started = mosquitto_loop_start(client);
    if (started != MOSQ_ERR_SUCCESS) {
        error = std::string("cannot start the MQTT network thread: ") + mosquitto_strerror(started);
        return false;
    }
    running = true;
    return true;
}

bool BrokerLink::publish(const std::string& topic, const std::string& payload, int& messageId) {
    if (payload.size() > size_t(INT_MAX)) return false;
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
    if (!link.subscription.empty())
        mosquitto_subscribe(client, nullptr, link.subscription.c_str(), 1);
    if (link.events.connected) link.events.connected();
}

void BrokerLink::onDisconnect(mosquitto*, void* user, int code) {
    auto& link = *static_cast<BrokerLink*>(user);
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
    link.events.received(message->topic,
                         std::string_view(static_cast<const char*>(message->payload),
                                          size_t(std::max(0, message->payloadlen))));
}
