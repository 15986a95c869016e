#include "common/Rounding.h"

#include "common/ModuleError.h"

#include <array>
#include <cmath>
#include <gtest/gtest.h>
#include <limits>
#include <optional>

namespace {

// A box's or a line's four corners rounded at once, on every target's own path (SSE2, or
// WebAssembly's), as the module rounds one: nearest with ties to even, Overflow past 16 bits.
struct CornerCase {
    float value;
    std::optional<int32_t> rounded; // nothing: Overflow
};

constexpr float nan = std::numeric_limits<float>::quiet_NaN();
constexpr float infinity = std::numeric_limits<float>::infinity();

const CornerCase cornerCases[] = {
    {0.0f, 0},           {0.5f, 0},       {1.5f, 2},        {2.5f, 2},         {-0.5f, 0},
    {-1.5f, -2},         {-2.5f, -2},     {319.49f, 319},   {32767.4f, 32767}, {32767.5f, {}},
    {-32768.5f, -32768}, {-32769.5f, {}}, {4194304.5f, {}}, {-1e10f, {}},      {nan, {}},
    {infinity, {}},      {-infinity, {}},
};

TEST(RoundingTest, FourCornersRoundAsOneAndOverflowTogether) {
    for (const CornerCase& c : cornerCases) {
        SCOPED_TRACE(c.value);
        // The case in each place, the other three in range.
        for (size_t at = 0; at < 4; ++at) {
            std::array<float, 4> corners{10.5f, -3.0f, 200.0f, 7.5f};
            const std::array<int32_t, 4> others{10, -3, 200, 8};
            corners[at] = c.value;
            if (!c.rounded) {
                EXPECT_THROW(toInt16s(corners[0], corners[1], corners[2], corners[3]), ModuleError);
                continue;
            }
            std::array<int32_t, 4> expected = others;
            expected[at] = *c.rounded;
            EXPECT_EQ(toInt16s(corners[0], corners[1], corners[2], corners[3]), expected);
            EXPECT_EQ(toInt16(c.value), *c.rounded);
        }
    }
}

} // namespace
