#include "host/publish/MqttPublisher.h"

#include "support/MqttBroker.h"

#include <gtest/gtest.h>
#include <sstream>

namespace {

// A broker away for longer than the backlog holds gets the latest hour when it is back, and one
// line says what was given up.
TEST(MqttPublisher, ABacklogPastItsBoundKeepsTheLatestAndSaysWhatWasGivenUp) {
    if (!MqttBroker::available()) GTEST_SKIP() << "needs mosquitto";
    ScratchFolder scratch;
    MqttBroker broker(scratch.path);
    TopicRecorder recorder(broker, "lab/e");
    broker.stop();
    std::string error;
    auto publisher = MqttPublisher::open(
        {.address = {false, "127.0.0.1", uint16_t(broker.port), "lab/e"}}, error);
    ASSERT_TRUE(publisher) << error;
    // Its first attempt has failed before the broker is back.
    std::ostringstream notices;
    ASSERT_TRUE(waitFor([&] {
        publisher->keepCurrent(&notices);
        return !notices.str().empty();
    }));
    publisher->started(1);
    // A message a sample, at 1 a second: the last is sent when the run ends.
    const uint64_t seconds = publishBacklogMessages + 400;
    for (uint64_t sample = 0; sample < seconds; ++sample)
        publisher->add(sample, double(sample), uint8_t(sample));
    broker.start();
    const auto lastArrived = [&] {
        const auto messages = recorder.messages();
        return !messages.empty() &&
               messages.back().payload.find("\"first\":" + std::to_string(seconds - 2) + ",") !=
                   std::string::npos;
    };
    EXPECT_TRUE(waitFor(lastArrived, 30));
    publisher->finish(notices, 10);
    // Taken by the broker, the end still has to reach the recorder.
    EXPECT_TRUE(waitFor([&] { return recorder.messages().size() > publishBacklogMessages; }));
    const auto messages = recorder.messages();
    ASSERT_EQ(messages.size(), publishBacklogMessages + 1); // and the end's
    std::string decodeError;
    EXPECT_EQ(decodeStationSecond(messages.front().payload, decodeError)->first, 399u);
    EXPECT_TRUE(decodeStationSecond(messages.back().payload, decodeError)->end);
    const std::string url = "'" + broker.url("lab/e") + "'";
    EXPECT_EQ(notices.str(),
              "chartrec: publishing: " + url +
                  " cannot be reached (Connection refused); the run goes on, and up to an hour "
                  "of its messages wait\n"
                  "chartrec: publishing: connected to " +
                  url +
                  " again\n"
                  "chartrec: publishing: the broker was away longer than the backlog holds; 399 "
                  "messages were given up, 399 samples (0 to 398); the log has them\n");
}

} // namespace
