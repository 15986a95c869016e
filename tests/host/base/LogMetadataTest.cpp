/*
 * Checks that a run's marks, rate changes and time anchors survive being formatted as text and
 * parsed again, and that a malformed mark or time line makes the whole parse fail. A second test
 * holds shortestText to a table of literal results and, where the library has a floating-point
 * to_chars, to that function's own output.
 */
#include "host/base/LogMetadata.h"

#include <charconv>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

TEST(LogMetadata, KeepsMarksAndTimesAndReadsTheStartBack) {
    RunFacts metadata{12.5,
                      "2026-12-23T15:04:05+01:00",
                      {{10, 25}},
                      {{Pass::takingSample(99), "start"}, {Pass::takingSample(1234), "a:b"}}};
    // No time here has more than six decimals, the precision the text is written with (2.5 becomes
    // 2.500000), so the anchors can be compared exactly after the round trip.
    for (const TimeAnchor& anchor :
         {TimeAnchor{0, 0.000125}, TimeAnchor{4096, 0.0011}, TimeAnchor{4097, 2.5}})
        metadata.times.add(anchor);
    const std::string text = formatLogMetadata(metadata);
    EXPECT_NE(text.find("\nmark 1234 a:b\n"), std::string::npos) << text;
    EXPECT_NE(text.find("\ntime 4097 2.500000\n"), std::string::npos) << text;
    const auto back = parseLogMetadata(text);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->marks, metadata.marks);
    EXPECT_EQ(back->rateChanges, metadata.rateChanges);
    EXPECT_EQ(back->times.list(), metadata.times.list());
    // The last two strings are well formed line by line and fail only as pairs: sample 5 given
    // twice, and a time that drops from 2 to 1 between samples 5 and 6.
    for (const char* wrong : {"mark x y", "mark 5", "time x 1", "time 5", "time 5 -1",
                              "time 5 1 more", "time 5 1\ntime 5 2", "time 5 2\ntime 6 1"})
        EXPECT_FALSE(parseLogMetadata("chartrec sample log 1\nrate 1\n" + std::string(wrong)))
            << wrong;
    const auto moment = parseIsoTime(isoLocalTime(1798034645));
    ASSERT_TRUE(moment);
    EXPECT_EQ(moment->epochSeconds, 1798034645);
}

// The CSV log's seconds, where the library has no floating to_chars: the text it would write.
TEST(LogMetadata, ShortestTextIsWhatToCharsWrites) {
    struct Case {
        double value;
        const char* text;
    };
    // The shorter of plain and scientific notation is expected, and plain wins a tie: 100000 has
    // six characters against five for 1e+05, while 0.004 and 4e-03 both have five.
    const std::vector<Case> cases{
        {0, "0"},
        {6.165, "6.165"},
        {100000, "1e+05"},
        {1e22, "1e+22"},
        {1e-05, "1e-05"},
        {0.0001, "1e-04"},
        {0.1 + 0.2, "0.30000000000000004"},
        {1.5e300, "1.5e+300"},
        {-2.5, "-2.5"},
        {123456789012345678e3, "123456789012345683968"},
        {4e-3, "0.004"},
        {86400, "86400"},
        {0.00012, "0.00012"},
        {5e-324, "5e-324"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(shortestText(c.value), c.text) << c.text;
#if __cpp_lib_to_chars >= 201611L
    // And the times a run's samples take, at rates from slow to fast.
    for (const double rate : {1.0, 3.0, 12.5, 200.0, 333.0, 1000.0, 44100.0, 1e9})
        for (uint64_t sample = 0; sample < 200000; sample += 7) {
            const double seconds = double(sample) / rate;
            char text[64];
            // to_chars writes no terminating zero, so the text ends at the pointer it returns.
            const auto end = std::to_chars(text, text + sizeof text, seconds).ptr;
            ASSERT_EQ(shortestText(seconds), std::string(text, end)) << sample << " at " << rate;
        }
#endif
}

} // namespace
