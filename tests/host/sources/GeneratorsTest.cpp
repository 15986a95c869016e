/*
 * Opens generators from short texts such as "sine:1,0.5" and converts them at chosen times,
 * comparing the bytes with worked values or with a second generator.
 */
#include "host/sources/SignalSources.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

// The values fit 128 + 127 × level, rounded, so -1 gives 1 and not 0. "sine:1,0.5" at a quarter
// period has level 0.5: 191.5, rounded to 192. An offset of -0.5 brings it back to 128.
TEST(Generators, ShapesAmplitudeAndOffset) {
    struct Case {
        std::string input;
        double seconds;
        int value;
    };
    for (const Case& c : std::vector<Case>{
             {"sine:1", 0.25, 255},
             {"sine:1,0.5", 0.25, 192},
             {"sine:1,0.5,-0.5", 0.25, 128},
             {"square:2", 0.1, 255},
             {"square:2", 0.3, 1},
             {"triangle:1", 0.125, 192},
             {"triangle:1", 0.5, 128},
             {"triangle:1", 0.75, 1},
             {"dc:0", 0, 128},
             {"dc:-1", 7, 1},
             {"dc:0.5,2", 0, 255},
             {"dc:1", 0, 255},
         }) {
        std::string error;
        auto source = openSignalSource(c.input, {}, error);
        ASSERT_TRUE(source) << c.input << ": " << error;
        EXPECT_EQ(source->input->convert(c.seconds), c.value) << c.input << " at " << c.seconds;
    }
}

// Two sources opened from the same text must agree at each step, so a run with noise can be
// repeated.
TEST(Generators, NoiseRepeatsAndStaysInRange) {
    std::string error;
    auto first = openSignalSource("noise:0.5", {}, error);
    auto second = openSignalSource("noise:0.5", {}, error);
    ASSERT_TRUE(first && second);
    int low = 255, high = 0;
    for (int i = 0; i < 1000; ++i) {
        const int a = first->input->convert(i), b = second->input->convert(i);
        ASSERT_EQ(a, b);
        low = std::min(low, a);
        high = std::max(high, a);
    }
    // Amplitude 0.5 allows 128 ± 63.5, thus 64 to 192. The next two limits, 80 and 176, show that
    // the noise also comes near both ends.
    EXPECT_GE(low, 64);
    EXPECT_LE(high, 192);
    EXPECT_LT(low, 80);
    EXPECT_GT(high, 176);
}

} // namespace
