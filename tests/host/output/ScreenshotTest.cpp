/*
 * Writes a two-pixel frame through the screenshot writers into a scratch folder and checks the
 * files, the report of a failed write, and the names given when the same base name is used twice.
 */
#include "host/output/Screenshot.h"

#include "support/Programs.h"

#include <gtest/gtest.h>

namespace {

TEST(Screenshot, WritesPpmAndPngByExtension) {
    ScratchFolder scratch;
    RgbFrame frame{2, 1, {1, 2, 3, 4, 5, 6}};
    std::string error;
    ASSERT_TRUE(writeScreenshot(frame, (scratch / "a.ppm").string(), error)) << error;
    const PpmImage image = readPpm(scratch / "a.ppm");
    EXPECT_EQ(image.width, 2);
    EXPECT_EQ(image.pixels, frame.pixels);
    ASSERT_TRUE(writeScreenshot(frame, (scratch / "a.PNG").string(), error)) << error;
    // A PNG file opens with the byte 0x89, so its letters are looked for from offset 1.
    EXPECT_EQ(readWholeFile(scratch / "a.PNG").substr(1, 3), "PNG");
    EXPECT_FALSE(writeScreenshot(frame, (scratch / "none/a.png").string(), error));
    EXPECT_FALSE(error.empty());
    // Screenshots taken by hotkey never replace one another.
    EXPECT_EQ(writeNewScreenshot(frame, (scratch / "hot").string(), error),
              (scratch / "hot.png").string());
    EXPECT_EQ(writeNewScreenshot(frame, (scratch / "hot").string(), error),
              (scratch / "hot-2.png").string());
}

} // namespace
