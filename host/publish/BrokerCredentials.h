#pragma once

#include <functional>
#include <optional>
#include <string>

// A broker's user name and password.
struct BrokerCredentials {
    std::string username;
    std::string password;
};

inline constexpr char brokerUsernameVariable[] = "CHARTREC_MQTT_USERNAME";
inline constexpr char brokerPasswordVariable[] = "CHARTREC_MQTT_PASSWORD";

// The credentials from `file` (the user name on its first line, the password on its second; a
// file others may read or write is refused), or without a file from the environment as
// `variable` reads it (CHARTREC_MQTT_USERNAME, CHARTREC_MQTT_PASSWORD); nothing in `credentials`
// when neither gives them. False, with the reason in `error`, when they cannot be read.
bool readBrokerCredentials(const std::string& file,
                           const std::function<const char*(const char*)>& variable,
                           std::optional<BrokerCredentials>& credentials, std::string& error);
