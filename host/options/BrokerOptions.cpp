/*
 * Checks the three broker options against each other and against the run's input. The publish
 * address is parsed first, because the later checks ask whether there is a broker and whether one
 * uses TLS. The first check that fails ends it with the reason in `error`.
 */
#include "host/options/BrokerOptions.h"

std::optional<BrokerOptions> checkBrokerOptions(const std::string& publish,
                                                const std::string& credentials,
                                                const std::string& caFile,
                                                const InputSetting& input, std::string& error) {
    BrokerOptions checked;
    if (!publish.empty()) {
        checked.publish = parseBrokerAddress(publish, error);
        if (!checked.publish) {
            error = "--publish " + error;
            return std::nullopt;
        }
    }
    // Credentials and certificates are for a broker: one published to, or read from.
    const bool broker = checked.publish || input.kind == InputKind::Mqtt;
    // An option left out becomes a null pointer and is skipped, so the message names the first one
    // given.
    for (const char* given : {credentials.empty() ? nullptr : "--publish-credentials",
                              caFile.empty() ? nullptr : "--publish-ca"})
        if (given && !broker) {
            error = std::string(given) +
                    " is for a broker: give --publish or an mqtt:// --input with it";
            return std::nullopt;
        }
    const bool tls = (checked.publish && checked.publish->tls) ||
                     (input.kind == InputKind::Mqtt && input.broker.tls);
    if (!caFile.empty() && !tls) {
        error = "--publish-ca checks a TLS broker's certificate: give an mqtts:// address";
        return std::nullopt;
    }
    checked.credentials = credentials;
    checked.caFile = caFile;
    return checked;
}
