#include "host/options/BrokerAddress.h"

#include "host/options/InputSetting.h"

#include <gtest/gtest.h>

namespace {

TEST(BrokerAddress, ReadsTheBrokerAndTheTopic) {
    struct Case {
        const char* url;
        BrokerAddress read;
    };
    const std::vector<Case> cases{
        {"mqtt://localhost/lab", {false, "localhost", 1883, "lab"}},
        {"mqtts://broker.example.org/lab/seismo", {true, "broker.example.org", 8883, "lab/seismo"}},
        {"mqtt://127.0.0.1:18830/a/b/c", {false, "127.0.0.1", 18830, "a/b/c"}},
        {"mqtts://[::1]:8884/lab", {true, "::1", 8884, "lab"}},
    };
    for (const Case& given : cases) {
        std::string error;
        const auto read = parseBrokerAddress(given.url, error);
        ASSERT_TRUE(read) << given.url << ": " << error;
        EXPECT_EQ(*read, given.read) << given.url;
        EXPECT_EQ(parseBrokerAddress(brokerUrl(*read), error), read) << brokerUrl(*read);
    }
}

TEST(BrokerAddress, RefusesWhatIsNotOne) {
    const std::vector<std::pair<const char*, const char*>> cases{
        {"http://localhost/lab", "is not mqtt://HOST:PORT/TOPIC"},
        {"mqtt:/localhost/lab", "is not mqtt://HOST:PORT/TOPIC"},
        {"mqtt://localhost", "names no topic"},
        {"mqtt://localhost/", "names no topic"},
        {"mqtt:///lab", "names no broker host"},
        {"mqtt://:1883/lab", "names no broker host"},
        {"mqtt://localhost:/lab", "has an empty port"},
        {"mqtt://localhost:0/lab", "has port '0', not a number from 1 to 65535"},
        {"mqtt://localhost:65536/lab", "not a number from 1 to 65535"},
        {"mqtt://localhost:http/lab", "not a number from 1 to 65535"},
        {"mqtt://[::1/lab", "has an unclosed ["},
        {"mqtt://[::1]x/lab", "has text after its host's ]"},
        {"mqtt://station:secret@localhost/lab", "holds credentials"},
        {"mqtt://localhost/lab/#", "has a wildcard"},
        {"mqtt://localhost/+/seismo", "has a wildcard"},
    };
    for (const auto& [url, said] : cases) {
        std::string error;
        EXPECT_FALSE(parseBrokerAddress(url, error)) << url;
        EXPECT_NE(error.find(said), std::string::npos) << url << ": " << error;
    }
}

// An input names a station's broker the same way.
TEST(BrokerAddress, IsAnInput) {
    std::string error;
    const auto input = parseInputSetting("mqtts://broker:8884/lab", error);
    ASSERT_TRUE(input) << error;
    EXPECT_EQ(input->kind, InputKind::Mqtt);
    EXPECT_EQ(input->broker, (BrokerAddress{true, "broker", 8884, "lab"}));
    EXPECT_FALSE(parseInputSetting("mqtt://broker", error));
    EXPECT_EQ(error, "input 'mqtt://broker' names no topic after the broker "
                     "(mqtt://HOST:PORT/TOPIC)");
}

} // namespace
