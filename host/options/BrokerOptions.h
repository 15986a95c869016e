#pragma once

#include "host/options/BrokerAddress.h"
#include "host/options/InputSetting.h"

#include <optional>
#include <string>

// What --publish, --publish-credentials and --publish-ca say, checked.
struct BrokerOptions {
    std::optional<BrokerAddress> publish;
    std::string credentials; // a file's path
    std::string caFile;
};

// The three as typed (empty: not given), beside the run's input, which may be a broker too;
// nothing, with the reason in `error`, when they are not a whole.
std::optional<BrokerOptions> checkBrokerOptions(const std::string& publish,
                                                const std::string& credentials,
                                                const std::string& caFile,
                                                const InputSetting& input, std::string& error);
