#include "host/base/LogMetadata.h"

#include <gtest/gtest.h>
#include <string>

namespace {

TEST(LogMetadata, KeepsMarksAndReadsTheStartBack) {
    const RunFacts metadata{12.5,
                            "2026-12-23T15:04:05+01:00",
                            {{10, 25}},
                            {{Pass::takingSample(99), "start"}, {Pass::takingSample(1234), "a:b"}}};
    const std::string text = formatLogMetadata(metadata);
    EXPECT_NE(text.find("\nmark 1234 a:b\n"), std::string::npos) << text;
    const auto back = parseLogMetadata(text);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->marks, metadata.marks);
    EXPECT_EQ(back->rateChanges, metadata.rateChanges);
    EXPECT_FALSE(parseLogMetadata("chartrec sample log 1\nrate 1\nmark x y\n"));
    EXPECT_FALSE(parseLogMetadata("chartrec sample log 1\nrate 1\nmark 5\n"));
    const auto moment = parseIsoTime(isoLocalTime(1798034645));
    ASSERT_TRUE(moment);
    EXPECT_EQ(moment->epochSeconds, 1798034645);
}

} // namespace
