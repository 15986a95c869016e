// captureRect and pasteRect of the display surface in the chart mode.
#include "common/DisplaySurface.h"
#include "common/RecorderState.h"
#include "support/ChartModeFixture.h"

#include <array>
#include <functional>
#include <gtest/gtest.h>
#include <optional>
#include <random>
#include <vector>

namespace {

TEST_F(ChartModeTest, CaptureOfTheChartBandHasItsSize) {
    std::array<uint16_t, 2501> buffer{};
    surface.captureRect(2, 56, 540, 128, buffer);
    EXPECT_EQ(buffer[0], 539);
    EXPECT_EQ(buffer[1], 73);
    surface.captureRect(540, 128, 4, 56, buffer);
    EXPECT_EQ(buffer[0], 537);
}

TEST_F(ChartModeTest, CaptureFormatIsRowsOfBytesMostSignificantBitFirst) {
    surface.fillBox(10, 20, 10, 20, 1);
    surface.fillBox(19, 20, 19, 21, 1);
    std::array<uint16_t, 16> buffer{};
    surface.captureRect(10, 20, 19, 21, buffer);
    const auto* bytes = reinterpret_cast<const uint8_t*>(buffer.data());
    EXPECT_EQ(buffer[0], 10);
    EXPECT_EQ(buffer[1], 2);
    // Row 20: pixels 10 and 19; row 21: pixel 19. Spare low bits are zero.
    EXPECT_EQ(bytes[4], 0x80);
    EXPECT_EQ(bytes[5], 0x40);
    EXPECT_EQ(bytes[6], 0x00);
    EXPECT_EQ(bytes[7], 0x40);
}

TEST_F(ChartModeTest, CaptureTooBigForTheBufferFailsAndWritesNothing) {
    std::array<uint16_t, 8> buffer{};
    buffer.fill(0xABCD);
    // 4 + 2 rows of 7 bytes = 18 bytes > 16.
    EXPECT_EQ(failureOf([&] { surface.captureRect(0, 0, 49, 1, buffer); }),
              ErrorCode::IllegalFunctionCall);
    for (uint16_t word : buffer)
        EXPECT_EQ(word, 0xABCD);
    surface.captureRect(0, 0, 47, 1, buffer); // 4 + 2 x 6 = 16 bytes fits exactly
}

TEST_F(ChartModeTest, PasteBoundsAndActionFailuresDrawNothing) {
    std::array<uint16_t, 2501> buffer{};
    surface.fillBox(0, 0, 99, 9, 1);
    surface.captureRect(0, 0, 99, 9, buffer);
    surface.clearScreen();
    EXPECT_EQ(failureOf([&] { surface.pasteRect(541, 0, buffer, PasteAction::Replace); }),
              ErrorCode::IllegalFunctionCall);
    EXPECT_EQ(failureOf([&] { surface.pasteRect(0, 191, buffer, PasteAction::Replace); }),
              ErrorCode::IllegalFunctionCall);
    EXPECT_EQ(failureOf([&] { surface.pasteRect(0, 0, buffer, PasteAction{5}); }),
              ErrorCode::IllegalFunctionCall);
    EXPECT_TRUE(inkedPixels().empty());
    surface.pasteRect(540, 190, buffer, PasteAction::Replace); // far corner exactly on (639,199)
    EXPECT_EQ(inkedPixels().size(), size_t(1000));
}

TEST_F(ChartModeTest, PasteOfAHeaderLargerThanTheBufferFails) {
    std::array<uint16_t, 4> buffer{640, 200, 0, 0};
    EXPECT_EQ(failureOf([&] { surface.pasteRect(0, 0, buffer, PasteAction::Replace); }),
              ErrorCode::IllegalFunctionCall);
}

// Every action code, at every bit alignment, against a pixel-by-pixel model.
TEST_F(ChartModeTest, PasteActionsMatchAPixelModel) {
    std::mt19937 random(7);
    std::array<uint16_t, 2501> buffer{};
    for (int round = 0; round < 60; ++round) {
        for (int y = 0; y < 200; y += 1)
            for (int x = 0; x < 640; ++x)
                video.setPixel(x, y, uint8_t(random() & 1));
        const int width = 1 + int(random() % 150), height = 1 + int(random() % 20);
        const int sx = int(random() % (640 - width)), sy = int(random() % (200 - height));
        const int dx = int(random() % (641 - width)), dy = int(random() % (201 - height));
        const int action = round % 5;
        surface.captureRect(float(sx), float(sy), float(sx + width - 1), float(sy + height - 1),
                            buffer);
        std::vector<int> before(640 * 200), source(size_t(width * height));
        for (int y = 0; y < 200; ++y)
            for (int x = 0; x < 640; ++x)
                before[size_t(y * 640 + x)] = video.pixel(x, y);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                source[size_t(y * width + x)] = video.pixel(sx + x, sy + y);
        surface.pasteRect(float(dx), float(dy), buffer, PasteAction(action));
        for (int y = 0; y < 200; ++y)
            for (int x = 0; x < 640; ++x) {
                int expected = before[size_t(y * 640 + x)];
                if (x >= dx && x < dx + width && y >= dy && y < dy + height) {
                    const int s = source[size_t((y - dy) * width + (x - dx))];
                    const int results[5] = {expected | s, expected & s, 1 - s, s, expected ^ s};
                    expected = results[action];
                }
                ASSERT_EQ(video.pixel(x, y), expected)
                    << "action " << action << " at " << x << "," << y << " width " << width;
            }
    }
}

// Narrow images whose rows are shorter than a word: a capture writes its own bytes and no
// more, and a capture or a paste of an image that fills its buffer to the last byte stays inside
// it (the sanitizers' build sees any byte past it), with every pixel as the screen has it.
TEST_F(ChartModeTest, ANarrowImageKeepsToItsOwnBytes) {
    std::mt19937 random(7);
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 640; x += 1 + int(random() % 5))
            surface.fillBox(float(x), float(y), float(x), float(y), 1);
    struct Case {
        int width, height;
    };
    for (const Case c : {Case{1, 2}, Case{5, 61}, Case{8, 9}, Case{15, 3}, Case{63, 4}, Case{65, 7},
                         Case{130, 2}}) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
        const size_t rowBytes = size_t(c.width + 7) / 8, bytes = 4 + rowBytes * size_t(c.height);
        // Past the image, a few words of the buffer that are not the capture's.
        std::vector<uint16_t> roomy((bytes + 1) / 2 + 8, 0xA5A5);
        surface.captureRect(40, 30, float(40 + c.width - 1), float(30 + c.height - 1), roomy);
        for (size_t word = (bytes + 1) / 2; word < roomy.size(); ++word)
            EXPECT_EQ(roomy[word], 0xA5A5) << "word " << word;
        // An image that ends on the buffer's last byte, taken, put back elsewhere and taken again.
        std::vector<uint16_t> exact((bytes + 1) / 2);
        surface.captureRect(40, 30, float(40 + c.width - 1), float(30 + c.height - 1), exact);
        EXPECT_TRUE(std::equal(exact.begin(), exact.begin() + long(bytes / 2), roomy.begin()));
        surface.pasteRect(300, 120, exact, PasteAction::Replace);
        std::vector<uint16_t> again(exact.size());
        surface.captureRect(300, 120, float(300 + c.width - 1), float(120 + c.height - 1), again);
        EXPECT_EQ(again, exact);
    }
}

// A capture only reads. With the band kept column by column and a pen column written into it
// since, capturing any part of the screen moves no change count (a front end would redraw for
// nothing) and leaves the band kept.
TEST(DisplaySurfaceCapture, ACaptureChangesNothingAndLeavesTheBandKept) {
    StandaloneVideo standalone(AdapterKind::Vga, VideoShortcuts{});
    DisplaySurface surface(standalone.video);
    const GraphicsMemory& memory = standalone.video.graphicsMemory();
    surface.selectMode(graphicsMode640x200);
    ScrollBuffer band, other;
    std::array<uint16_t, 2501> array{};
    surface.fillBox(100, 60, 200, 90, 1);
    surface.captureRect(2, 56, 540, 128, band);
    surface.pasteRect(0, 56, band, PasteAction::Replace);
    const PixelArea kept = memory.keptBand();
    ASSERT_EQ(kept, (PixelArea{0, 56, 540, 128}));
    struct Case {
        const char* capture;
        std::function<void()> take;
    };
    const std::vector<Case> cases{
        {"the band into an array", [&] { surface.captureRect(2, 56, 540, 128, array); }},
        {"a box across the band's top into an array",
         [&] { surface.captureRect(90, 40, 300, 70, array); }},
        {"a box across the band's top into a buffer",
         [&] { surface.captureRect(90, 40, 300, 70, other); }},
        {"the band into a buffer", [&] { surface.captureRect(2, 56, 540, 128, other); }},
        {"a box partly off the screen", [&] { surface.captureRect(-4, 50, 20, 70, array); }},
    };
    for (const Case& c : cases) {
        surface.drawLine(537, 60, 537, 120, 1); // into the band's store alone
        const uint64_t before = memory.changeCount();
        c.take();
        EXPECT_EQ(memory.changeCount(), before) << c.capture;
        EXPECT_EQ(memory.keptBand(), kept) << c.capture;
    }
}

// The band's capture and paste repeated, as at every advance, pass their checks once; what
// changed since is looked at as for a first one: the mode, and a buffer made again in the same
// place, which gets its header.
TEST_F(ChartModeTest, ARepeatedCaptureOrPasteOfTheBandIsCheckedForWhatChanged) {
    struct Case {
        const char* change;
        std::function<void(std::optional<ScrollBuffer>&)> between, repeat;
        bool refused;
    };
    const auto capture = [&](std::optional<ScrollBuffer>& buffer) {
        surface.captureRect(4, 56, 540, 128, *buffer);
    };
    const auto paste = [&](std::optional<ScrollBuffer>& buffer) {
        surface.pasteRect(0, 56, *buffer, PasteAction::Replace);
    };
    const std::vector<Case> cases{
        {"a text mode, then the capture", [&](auto&) { surface.selectMode(textMode80x25); },
         capture, true},
        {"a narrower mode, then the paste", [&](auto&) { surface.selectMode(graphicsMode320x200); },
         paste, true},
        {"the chart mode again, then the capture",
         [&](auto&) {
             surface.selectMode(textMode80x25);
             surface.selectMode(graphicsMode640x200);
         },
         capture, false},
        {"a buffer made again in the same place, then the capture",
         [&](auto& buffer) { buffer.emplace(); }, capture, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.change);
        surface.selectMode(graphicsMode640x200);
        std::optional<ScrollBuffer> buffer(std::in_place);
        for (int advance = 0; advance < 3; ++advance) {
            capture(buffer);
            paste(buffer);
        }
        c.between(buffer);
        if (c.refused) {
            EXPECT_EQ(failureOf([&] { c.repeat(buffer); }), ErrorCode::IllegalFunctionCall);
            continue;
        }
        c.repeat(buffer);
        EXPECT_EQ(buffer->words()[0], 537);
        EXPECT_EQ(buffer->words()[1], 73);
    }
}

} // namespace
