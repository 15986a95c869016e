/*
 * Feeds samples, marks and rate changes to StationSeconds, which appends messages to the caller's
 * vector, and compares them with the expected ones, mostly after decoding. A mark or rate change
 * goes out on its own topic ahead of the second that also carries it. The last test gives the
 * decoder payloads it must refuse.
 */
#include "host/publish/StationMessages.h"

#include <gtest/gtest.h>

namespace {

// A payload that cannot be decoded gives a default second, so the caller's comparison goes on
// without reading an empty optional.
StationSecond decoded(const StationMessage& message) {
    std::string error;
    auto second = decodeStationSecond(message.payload, error);
    EXPECT_TRUE(second) << error << ": " << message.payload;
    return second.value_or(StationSecond{});
}

// A run at 3 samples a second that marks and changes to 2 a second in its second second: each
// second's message holds that second's samples and what was made in it, and the run's last
// says it is the end.
TEST(StationSeconds, ASecondsMessageHoldsItsSamplesAndWhatWasMadeInIt) {
    // Seconds count from the run's start, not from the clock's whole seconds: samples 0 to 2 fill
    // the first, 3 to 5 the second, and 13/6 falls in the third.
    const double start = 1798221681.25;
    StationSeconds seconds("lab", start, 3);
    std::vector<StationMessage> ready;
    const std::vector<double> times{0, 1 / 3.0, 2 / 3.0, 1, 4 / 3.0, 5 / 3.0, 13 / 6.0};
    for (uint64_t sample = 0; sample < times.size(); ++sample) {
        seconds.add(sample, times[sample], uint8_t(100 + sample), ready);
        // Sample 4 is the last one added, so the mark stands after 4 and the new rate holds from
        // 5. Both carry sample 4's time, 1798221681.25 + 4/3.
        if (sample == 4) {
            seconds.mark("M1", ready);
            seconds.rateChanged(5, 2, ready);
        }
    }
    seconds.finish(ready);
    ASSERT_EQ(ready.size(), 5u);
    EXPECT_EQ(ready[0].topic, "lab");
    EXPECT_EQ(decoded(ready[0]),
              (StationSecond{start, 0, start, 3, {100, 101, 102}, {}, {}, false}));
    EXPECT_EQ(ready[1].topic, "lab/mark");
    EXPECT_EQ(ready[1].payload, R"({"after":4,"time":1798221682.5833333,"text":"M1"})");
    EXPECT_EQ(ready[2].topic, "lab/rate");
    EXPECT_EQ(ready[2].payload, R"({"from":5,"time":1798221682.5833333,"rate":2})");
    // The rate stays 3 here, as at the second's first sample, with the change listed beside it;
    // the next message has 2.
    EXPECT_EQ(
        decoded(ready[3]),
        (StationSecond{start, 3, start + 1, 3, {103, 104, 105}, {{4, "M1"}}, {{5, 2}}, false}));
    EXPECT_EQ(decoded(ready[4]),
              (StationSecond{start, 6, start + 13 / 6.0, 2, {106}, {}, {}, true}));
    EXPECT_EQ(ready[3].firstSample, 3u);
    EXPECT_EQ(ready[3].samples, 3u);

    // A run that ends before its first sample still says so.
    StationSeconds empty("lab", start, 200);
    ready.clear();
    empty.finish(ready);
    ASSERT_EQ(ready.size(), 1u);
    EXPECT_EQ(decoded(ready[0]), (StationSecond{start, 0, start, 200, {}, {}, {}, true}));
}

TEST(StationSeconds, AMarksTextIsJsonWhateverItHolds) {
    StationSeconds seconds("lab", 0, 1);
    std::vector<StationMessage> ready;
    seconds.add(0, 0, 128, ready);
    seconds.mark("say \"hi\" \\ then\nmore \xff", ready);
    seconds.finish(ready);
    ASSERT_EQ(ready.size(), 2u);
    // The byte 0xFF cannot occur in UTF-8, so it comes back as U+FFFD, whose bytes are EF BF BD.
    EXPECT_EQ(decoded(ready[1]).marks,
              (std::vector<PublishedMark>{{0, "say \"hi\" \\ then\nmore \xEF\xBF\xBD"}}));
}

TEST(StationSeconds, WhatIsNotASecondIsNotRead) {
    // Accepted as it stands, so each case below that alters one field of it is refused for that
    // field.
    const std::string good = R"({"start":1,"first":0,"time":1,"rate":200,"samples":[1],)"
                             R"("marks":[],"rates":[],"end":false})";
    std::string error;
    ASSERT_TRUE(decodeStationSecond(good, error)) << error;
    const std::vector<std::string> cases{
        "",
        "[1,2]",
        "{\"after\":4,\"time\":1,\"text\":\"M1\"}", // a mark's own message
        R"({"start":1,"first":0,"time":1,"rate":200,"samples":[256],"marks":[],"rates":[],"end":false})",
        R"({"start":1,"first":0,"time":1,"rate":200,"samples":[-1],"marks":[],"rates":[],"end":false})",
        R"({"start":1,"first":-5,"time":1,"rate":200,"samples":[1],"marks":[],"rates":[],"end":false})",
        R"({"start":1,"first":0,"time":1,"rate":0,"samples":[1],"marks":[],"rates":[],"end":false})",
        R"({"start":1,"first":0,"time":1,"rate":200,"samples":"1","marks":[],"rates":[],"end":false})",
        R"({"start":1,"first":0,"time":1,"rate":200,"samples":[1],"marks":[{"text":"x"}],"rates":[],"end":false})",
    };
    for (const std::string& payload : cases) {
        EXPECT_FALSE(decodeStationSecond(payload, error)) << payload;
        // Searching backwards from position 0 can match only at the start, which makes this a
        // prefix test.
        EXPECT_EQ(error.rfind("a message that is not", 0), 0u) << error;
    }
}

} // namespace
