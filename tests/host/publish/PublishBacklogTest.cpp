#include "host/publish/PublishBacklog.h"

#include <gtest/gtest.h>

namespace {

StationMessage second(uint64_t first, size_t bytes) {
    return {"lab", std::string(bytes, 'x'), first, 10};
}

// Past its bounds the backlog gives up its oldest, counts them, and keeps the latest whole.
TEST(PublishBacklog, GivesUpTheOldestPastEitherBound) {
    PublishBacklog byCount(3, 1000);
    for (uint64_t first = 0; first < 60; first += 10)
        byCount.push(second(first, 100));
    byCount.push({"lab/mark", "{}", 0, 0}); // a mark's message has no samples
    EXPECT_EQ(byCount.size(), 3u);
    EXPECT_EQ(byCount.pop()->firstSample, 40u);
    const BacklogLoss loss = byCount.takeLoss();
    EXPECT_EQ(loss.messages, 4u);
    EXPECT_EQ(loss.samples, 40u);
    EXPECT_EQ(loss.firstSample, 0u);
    EXPECT_EQ(loss.lastSample, 39u);
    EXPECT_FALSE(byCount.lost()); // said once

    PublishBacklog byBytes(100, 250);
    for (uint64_t first = 0; first < 40; first += 10)
        byBytes.push(second(first, 100));
    EXPECT_EQ(byBytes.size(), 2u);
    EXPECT_EQ(byBytes.takeLoss().lastSample, 19u);
    // Popped, a message frees its room.
    byBytes.pop();
    byBytes.push(second(40, 100));
    EXPECT_FALSE(byBytes.lost());
    // One message larger than the bound is still kept, alone.
    byBytes.push(second(50, 400));
    EXPECT_EQ(byBytes.size(), 1u);
    EXPECT_EQ(byBytes.pop()->firstSample, 50u);
    EXPECT_TRUE(byBytes.empty());
}

} // namespace
