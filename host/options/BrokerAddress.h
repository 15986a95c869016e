#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// An MQTT broker and the topic a station publishes on, as mqtt://HOST[:PORT]/TOPIC names them
// (mqtts:// for TLS).
struct BrokerAddress {
    bool tls = false;
    std::string host;
    uint16_t port = 1883;
    std::string topic; // without wildcards: the samples' own topic, the parent of its sub-topics
    friend bool operator==(const BrokerAddress&, const BrokerAddress&) = default;
};

// The broker as messages name it: "mqtt://localhost:1883/lab/seismo".
std::string brokerUrl(const BrokerAddress& address);

// Reads mqtt://HOST[:PORT]/TOPIC or mqtts://...; the port is 1883, or 8883 with TLS, when not
// given. Nothing, with the reason in `error`, when it is not one.
std::optional<BrokerAddress> parseBrokerAddress(std::string_view url, std::string& error);
