/*
 * Drives a video adapter through mode changes, teletype output and rendering, and checks the
 * colours, text cells and frame bytes that result. The teletype tests link the adapter to a host
 * that records the text passed to it, so echo can be told apart from what the screen shows. The
 * others use a standalone adapter.
 */
#include "platform/video/VideoAdapter.h"

#include "support/StandaloneVideo.h"

#include <gtest/gtest.h>
#include <string>
#include <tuple>

namespace {

TEST(VideoAdapter, DefaultPalettesShowTheModesColours) {
    StandaloneVideo standalone;
    VideoAdapter& video = standalone.video;
    ASSERT_TRUE(video.setMode(graphicsMode320x200));
    EXPECT_EQ(video.attributeColour(1), (Rgb{0x55, 0xFF, 0xFF}));
    EXPECT_EQ(video.attributeColour(2), (Rgb{0xFF, 0x55, 0xFF}));
    EXPECT_EQ(video.attributeColour(3), (Rgb{0xFF, 0xFF, 0xFF}));
    ASSERT_TRUE(video.setMode(graphicsMode640x480));
    for (int attribute = 0; attribute < 16; ++attribute)
        EXPECT_EQ(video.attributeColour(attribute),
                  paletteColour(standardPaletteValue(attribute, 200), 200))
            << attribute; // standard colour `attribute`, as the 200-line modes show it
}

// Keeps the text passed on to the host.
struct TextRecorder final : MachineHost {
    void textWritten(std::string_view text) override { echo += text; }
    std::string echo;
};

TEST(VideoAdapter, TextModeTeletypeEchoesAndScrollsTheWindow) {
    TextRecorder host;
    HostLink link{&host};
    VideoAdapter video(link);
    std::string& echo = host.echo;
    // No mode is set first: the test counts on a new adapter starting in text mode.
    video.setCursor(23, 0);
    for (char c : std::string("AB\r\nCD\r\n"))
        video.teletype(uint8_t(c));
    // Each "\r\n" reaches the host as a single "\n".
    EXPECT_EQ(echo, "AB\nCD\n");
    // Row 24 (index 23) is the window's bottom: each line end there scrolls the window.
    EXPECT_EQ(video.textCell(21, 0) & 0xFF, 'A');
    // CD was written after the first scroll, so it moved up one row from 23 where AB moved two.
    EXPECT_EQ(video.textCell(22, 0) & 0xFF, 'C');
    EXPECT_EQ(video.textCell(23, 0) & 0xFF, ' ');
    EXPECT_EQ(video.cursorRow(), 23);
    // With false as its second argument the character is not echoed, so the recorded text stays as
    // it was.
    video.teletype('Z', false);
    EXPECT_EQ(echo, "AB\nCD\n");
}

TEST(VideoAdapter, GraphicsModesDoNotEcho) {
    TextRecorder host;
    HostLink link{&host};
    VideoAdapter video(link);
    std::string& echo = host.echo;
    video.setMode(graphicsMode640x200);
    video.teletype('A');
    EXPECT_EQ(echo, "");
}

TEST(VideoAdapter, RenderIsTheNativeSize) {
    StandaloneVideo standalone;
    VideoAdapter& video = standalone.video;
    RgbFrame frame;
    for (const auto& [mode, width, height] : {std::tuple{graphicsMode640x200, 640, 200},
                                              {graphicsMode640x480, 640, 480},
                                              {graphicsMode320x200, 320, 200},
                                              {textMode80x25, 640, 400}}) {
        video.setMode(mode);
        video.render(frame);
        EXPECT_EQ(frame.width, width);
        EXPECT_EQ(frame.height, height);
        EXPECT_EQ(frame.pixels.size(), size_t(width * height * 3));
    }
    // The loop ends in text mode, so a graphics mode is needed again before a pixel is set.
    video.setMode(graphicsMode640x200);
    video.setPixel(639, 199, 1);
    video.setPaletteRegister(1, 4);
    video.render(frame);
    // Three bytes a pixel with no padding put pixel 639,199 at byte 384000 - 3 = 383997, so a
    // wrong row stride would show here.
    const uint8_t* last = frame.pixels.data() + frame.pixels.size() - 3;
    EXPECT_EQ((Rgb{last[0], last[1], last[2]}), (Rgb{0xAA, 0, 0}));
    EXPECT_EQ(frame.pixels[0], 0);
}

} // namespace
