/*
 * Opens sources from texts that name a kind and its argument, then converts them at given times to
 * check a looping raw file, refused files and a sine's levels.
 */
#include "host/sources/SignalSources.h"

#include "support/Programs.h"

#include <fstream>
#include <gtest/gtest.h>
#include <vector>

namespace {

TEST(SignalSources, RawFilesLoopAndMustHoldBytes) {
    ScratchFolder scratch;
    std::ofstream(scratch / "three.raw", std::ios::binary) << "\x01\x02\x03";
    std::ofstream(scratch / "empty.raw", std::ios::binary);
    std::string error;
    auto source = openSignalSource("raw:" + (scratch / "three.raw").string(), {}, error);
    ASSERT_TRUE(source) << error;
    // Borrowed from source, which must outlive it.
    AnalogInput* input = source->input.get();
    std::vector<int> bytes;
    for (int i = 0; i < 7; ++i)
        bytes.push_back(input->convert(i));
    // Seven conversions of three bytes pass the end twice, so both returns to the first byte are
    // seen.
    EXPECT_EQ(bytes, (std::vector<int>{1, 2, 3, 1, 2, 3, 1}));
    EXPECT_FALSE(openSignalSource("raw:" + (scratch / "empty.raw").string(), {}, error));
    EXPECT_NE(error.find("empty"), std::string::npos);
    EXPECT_FALSE(openSignalSource("raw:" + scratch.path.string(), {}, error)); // a folder
}

// The peaks lie 127 either side of 128, hence 1 at the bottom. A million whole periods later the
// same phase must still give 255, so a long run may not drift.
TEST(SignalSources, SineIsFullScaleInEmulatedTime) {
    std::string error;
    auto source = openSignalSource("sine:1", {}, error);
    ASSERT_TRUE(source);
    AnalogInput* sine = source->input.get();
    EXPECT_EQ(sine->convert(0.0), 128);
    EXPECT_EQ(sine->convert(0.25), 255);
    EXPECT_EQ(sine->convert(0.75), 1);
    EXPECT_EQ(sine->convert(1e6 + 0.25), 255);
}

} // namespace
