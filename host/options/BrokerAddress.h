#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// An MQTT broker and the topic a station publishes on, as mqtt://HOST[:PORT]/TOPIC names them
// (mqtts:// for TLS), or its WebSocket listener as mqtt+ws:// (mqtt+wss:// for TLS) does.
struct BrokerAddress {
    bool tls = false;
    std::string host;
    uint16_t port = 1883;
    std::string topic; // without wildcards: the samples' own topic, the parent of its sub-topics
    bool webSocket = false; // MQTT over a WebSocket, as a browser reaches a broker
    friend bool operator==(const BrokerAddress&, const BrokerAddress&) = default;
};

// The broker as messages name it: "mqtt://localhost:1883/lab/seismo".
std::string brokerUrl(const BrokerAddress& address);

// The WebSocket's own URL for a WebSocket listener: "ws://HOST:PORT/mqtt", the path most brokers
// serve MQTT on (mosquitto takes any).
std::string webSocketUrl(const BrokerAddress& address);

// Reads mqtt://HOST[:PORT]/TOPIC or mqtts://...; the port is 1883, or 8883 with TLS, when not
// given. mqtt+ws:// and mqtt+wss:// name a WebSocket listener the same way, on port 80 or 443 when
// not given, as a WebSocket's address is. Nothing, with the reason in `error`, when it is not one.
std::optional<BrokerAddress> parseBrokerAddress(std::string_view url, std::string& error);
