#include "host/base/LogMetadata.h"

#include <gtest/gtest.h>
#include <string>

namespace {

TEST(LogMetadata, KeepsMarksAndTimesAndReadsTheStartBack) {
    RunFacts metadata{12.5,
                      "2026-12-23T15:04:05+01:00",
                      {{10, 25}},
                      {{Pass::takingSample(99), "start"}, {Pass::takingSample(1234), "a:b"}}};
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
    for (const char* wrong : {"mark x y", "mark 5", "time x 1", "time 5", "time 5 -1",
                              "time 5 1 more", "time 5 1\ntime 5 2", "time 5 2\ntime 6 1"})
        EXPECT_FALSE(parseLogMetadata("chartrec sample log 1\nrate 1\n" + std::string(wrong)))
            << wrong;
    const auto moment = parseIsoTime(isoLocalTime(1798034645));
    ASSERT_TRUE(moment);
    EXPECT_EQ(moment->epochSeconds, 1798034645);
}

} // namespace
