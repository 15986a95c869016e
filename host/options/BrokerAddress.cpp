#include "host/options/BrokerAddress.h"

#include "host/base/Parsing.h"
#include "host/base/Quoting.h"

std::string brokerUrl(const BrokerAddress& address) {
    // Without brackets the host's own colons could not be told from the one before the port.
    const bool bracketed = address.host.find(':') != std::string::npos; // an IPv6 address
    return std::string(address.tls ? "mqtts://" : "mqtt://") + (bracketed ? "[" : "") +
           address.host + (bracketed ? "]:" : ":") + std::to_string(address.port) + "/" +
           address.topic;
}

std::optional<BrokerAddress> parseBrokerAddress(std::string_view url, std::string& error) {
    const auto fail = [&](const std::string& why) -> std::optional<BrokerAddress> {
        error = inQuotes(url) + " " + why;
        return std::nullopt;
    };
    BrokerAddress address;
    std::string_view rest;
    if (url.starts_with("mqtt://")) {
        rest = url.substr(7);
    } else if (url.starts_with("mqtts://")) {
        address.tls = true;
        address.port = 8883;
        rest = url.substr(8);
    } else {
        return fail("is not mqtt://HOST:PORT/TOPIC or mqtts://HOST:PORT/TOPIC");
    }
    // Later slashes belong to the topic: localhost:1883/lab/seismo gives localhost:1883 and
    // lab/seismo.
    const size_t slash = rest.find('/');
    if (slash == std::string_view::npos || slash + 1 == rest.size())
        return fail("names no topic after the broker (mqtt://HOST:PORT/TOPIC)");
    std::string_view where = rest.substr(0, slash);
    address.topic = std::string(rest.substr(slash + 1));
    if (where.find('@') != std::string_view::npos)
        return fail("holds credentials: give them with --publish-credentials FILE or the "
                    "environment, never on the command line");
    std::string_view port;
    if (where.starts_with("[")) { // [IPv6]:PORT
        const size_t close = where.find(']');
        if (close == std::string_view::npos) return fail("has an unclosed [ in its host");
        address.host = std::string(where.substr(1, close - 1));
        where = where.substr(close + 1);
        if (!where.empty() && !where.starts_with(":")) return fail("has text after its host's ]");
        if (!where.empty()) port = where.substr(1);
    } else {
        const size_t colon = where.find(':');
        address.host = std::string(where.substr(0, colon));
        if (colon != std::string_view::npos) port = where.substr(colon + 1);
    }
    if (address.host.empty()) return fail("names no broker host");
    // A port left out keeps the scheme's default, but a colon with nothing after it is an error.
    // Both leave `port` empty; the colon at the end of `where` tells them apart.
    if (port.empty() && where.ends_with(":")) return fail("has an empty port");
    if (!port.empty()) {
        const auto number = parseWholeNumber(port);
        if (!number || *number < 1 || *number > 65535)
            return fail("has port " + inQuotes(port) + ", not a number from 1 to 65535");
        // The range was checked before this cast, which would turn 65536 into 0.
        address.port = uint16_t(*number);
    }
    if (address.topic.find_first_of("+#") != std::string::npos)
        return fail("has a wildcard (+ or #) in its topic: a station publishes on one topic");
    if (address.topic.find('\0') != std::string::npos) return fail("has a NUL in its topic");
    return address;
}
