/*
 * Drives readBrokerCredentials through both of its sources: a file, and, when the path is empty,
 * variables looked up through a function passed in. That function reads a map, so a case chooses
 * its variables without changing the process's own environment. A refusal returns false with its
 * reason in the error text, while success may still leave the result empty, which means an
 * anonymous connection.
 */
#include "host/publish/BrokerCredentials.h"

#include "support/Programs.h"

#include <fstream>
#include <gtest/gtest.h>
#include <map>
#include <sys/stat.h>

namespace {

using Variables = std::map<std::string, std::string>;

// The returned function refers to the caller's map and hands out pointers into its strings, so the
// map must outlive it. A name that is not in the map gives null, as getenv does.
std::function<const char*(const char*)> environment(const Variables& variables) {
    return [&variables](const char* name) -> const char* {
        const auto found = variables.find(name);
        return found == variables.end() ? nullptr : found->second.c_str();
    };
}

// A credentials file is read only where no one but its owner and group can read or change it.
TEST(BrokerCredentials, AFileIsReadOnlyWhenOthersCannotReadIt) {
    ScratchFolder scratch;
    struct Case {
        const char* text;
        mode_t mode;
        const char* username; // nothing: refused
        const char* password;
        const char* said;
    };
    // Modes 0604 and 0602 each give others a single permission, so reading and writing are refused
    // separately, while 0640 passes with its group bit.
    const std::vector<Case> cases{
        {"station\nsecret\n", 0600, "station", "secret", ""},
        {"station\r\nsecret", 0640, "station", "secret", ""},
        {"station\n", 0400, "station", "", ""},
        {"station\nsecret\n", 0604, nullptr, nullptr, "may be read or written by others"},
        {"station\nsecret\n", 0602, nullptr, nullptr, "may be read or written by others"},
        {"\nsecret\n", 0600, nullptr, nullptr, "has no user name on its first line"},
    };
    const Variables none;
    for (const Case& given : cases) {
        const auto path = scratch / "credentials";
        // An earlier case's mode would stay on the file: after 0400, an ordinary user could not
        // open it again for writing.
        std::filesystem::remove(path);
        // The unnamed stream closes at the end of this statement, so the text is written out
        // before the mode changes.
        std::ofstream(path) << given.text;
        ::chmod(path.c_str(), given.mode);
        std::optional<BrokerCredentials> read;
        std::string error;
        const bool ok = readBrokerCredentials(path.string(), environment(none), read, error);
        EXPECT_EQ(ok, given.username != nullptr) << given.text << ": " << error;
        if (given.username) {
            ASSERT_TRUE(read) << given.text;
            EXPECT_EQ(read->username, given.username);
            EXPECT_EQ(read->password, given.password);
        } else {
            EXPECT_NE(error.find(given.said), std::string::npos) << error;
        }
    }
    std::optional<BrokerCredentials> read;
    std::string error;
    EXPECT_FALSE(readBrokerCredentials(scratch.path.string(), environment(none), read, error));
    EXPECT_NE(error.find("is not a file"), std::string::npos) << error;
    EXPECT_FALSE(
        readBrokerCredentials((scratch / "missing").string(), environment(none), read, error));
    EXPECT_NE(error.find("No such file"), std::string::npos) << error;
}

TEST(BrokerCredentials, WithoutAFileTheEnvironmentGivesThem) {
    const Variables both{{"CHARTREC_MQTT_USERNAME", "station"},
                         {"CHARTREC_MQTT_PASSWORD", "secret"}};
    const Variables userAlone{{"CHARTREC_MQTT_USERNAME", "station"}};
    const Variables passwordAlone{{"CHARTREC_MQTT_PASSWORD", "secret"}};
    const Variables none;
    std::optional<BrokerCredentials> read;
    std::string error;
    ASSERT_TRUE(readBrokerCredentials("", environment(both), read, error));
    ASSERT_TRUE(read);
    EXPECT_EQ(read->username, "station");
    EXPECT_EQ(read->password, "secret");
    // The result still holds the previous call's password here, so an empty one shows that it was
    // replaced.
    ASSERT_TRUE(readBrokerCredentials("", environment(userAlone), read, error));
    EXPECT_EQ(read->password, "");
    ASSERT_TRUE(readBrokerCredentials("", environment(none), read, error));
    EXPECT_FALSE(read); // anonymous
    EXPECT_FALSE(readBrokerCredentials("", environment(passwordAlone), read, error));
    EXPECT_EQ(error, "CHARTREC_MQTT_PASSWORD is set without CHARTREC_MQTT_USERNAME");
}

} // namespace
