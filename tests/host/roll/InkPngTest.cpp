// The row's paper as the page stores it in its SVG pages reads back dot for dot, as libpng's.
#include "host/roll/InkPng.h"

#include <gtest/gtest.h>
#include <png.h>
#include <vector>

namespace {

// The image's dots as a reader sees them: ink opaque black, paper clear.
std::vector<bool> decodedInk(const std::vector<uint8_t>& png, int width) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, png.data(), png.size())) return {};
    image.format = PNG_FORMAT_RGBA;
    std::vector<uint8_t> pixels(PNG_IMAGE_SIZE(image));
    if (image.width != png_uint_32(width) || image.height != png_uint_32(rollRows) ||
        !png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr))
        return {};
    std::vector<bool> ink;
    for (size_t i = 0; i < pixels.size(); i += 4) {
        EXPECT_TRUE(pixels[i + 3] == 0 || (pixels[i + 3] == 255 && pixels[i] == 0)) << i;
        ink.push_back(pixels[i + 3] == 255);
    }
    return ink;
}

TEST(InkPng, StoredRowsReadBackAsTheirDots) {
    // A narrow row, and one wide enough to take more than one stored block.
    for (const int width : {1, 13, 7300}) {
        RowImage row;
        row.width = width;
        row.bits.assign(row.stride() * rollRows, 0);
        std::vector<bool> expected;
        for (int y = 0; y < rollRows; ++y)
            for (int x = 0; x < width; ++x) {
                const bool ink = (x * 7 + y * 3) % 5 == 0;
                if (ink)
                    row.bits[size_t(y) * row.stride() + size_t(x / 8)] |= uint8_t(0x80 >> x % 8);
                expected.push_back(ink);
            }
        EXPECT_EQ(decodedInk(storedInkPng(row), width), expected) << width;
        EXPECT_EQ(decodedInk(inkPng(row), width), expected) << width;
    }
}

} // namespace
