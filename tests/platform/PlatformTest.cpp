/*
 * Drives the parts of an emulated PC through their public calls: palette, video adapter, port bus,
 * sound card, keyboard and clock. They meet in shared objects: a HostLink leads to the MachineHost
 * that supplies samples and sees text and key polls, while one EmulatedClock is moved on by
 * conversions and by polls. The hosts defined here record their calls, so a test can check what
 * reached the host and when. Each host is declared before the link that points to it, and so
 * outlives it.
 */
#include "platform/Keyboard.h"
#include "platform/Palette.h"
#include "platform/PortBus.h"
#include "platform/SoundBlaster.h"
#include "platform/VideoAdapter.h"
#include "support/StandaloneVideo.h"

#include <gtest/gtest.h>
#include <sstream>

namespace {

TEST(Palette, TwoHundredLineModesReadBitFourAsIntensity) {
    struct Case {
        uint8_t value;
        int scanLines;
        Rgb colour;
    };
    // At 200 lines bit 4 adds 0x55 to all three channels: 16 + 9 is blue, 0xAA, raised to {0x55,
    // 0x55, 0xFF}, and bit 3 of the 9 is ignored. At 480 lines the upper three bits add 0x55 and
    // the lower three 0xAA, each to its own channel: 20 is 16 + 4, a weak green and a strong red,
    // which makes brown.
    for (const Case& c : std::vector<Case>{
             {6, 200, {0xAA, 0x55, 0x00}}, // brown, not dark yellow
             {1, 200, {0x00, 0x00, 0xAA}},
             {16 + 9, 200, {0x55, 0x55, 0xFF}},
             {16 + 15, 200, {0xFF, 0xFF, 0xFF}},
             {8, 200, {0, 0, 0}},           // bit 3 means nothing at 200 lines
             {20, 480, {0xAA, 0x55, 0x00}}, // rgbRGB brown
             {6, 480, {0xAA, 0xAA, 0x00}},
             {63, 480, {0xFF, 0xFF, 0xFF}},
             {56, 480, {0x55, 0x55, 0x55}},
         })
        EXPECT_EQ(paletteColour(c.value, c.scanLines), c.colour)
            << int(c.value) << " at " << c.scanLines;
}

TEST(VideoAdapter, DefaultPalettesShowTheModesColours) {
    StandaloneVideo standalone;
    VideoAdapter& video = standalone.video;
    ASSERT_TRUE(video.setMode(graphicsMode320x200));
    // This mode has colours of its own: attribute 1 is light cyan, not the blue that palette value
    // 1 gives at 200 lines.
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
    // Copied at once, since a view need not stay valid after the call.
    void textWritten(std::string_view text) override { echo += text; }
    std::string echo;
};

TEST(VideoAdapter, TextModeTeletypeEchoesAndScrollsTheWindow) {
    TextRecorder host;
    HostLink link{&host};
    VideoAdapter video(link);
    std::string& echo = host.echo;
    video.setCursor(23, 0);
    for (char c : std::string("AB\r\nCD\r\n"))
        video.teletype(uint8_t(c));
    // The host gets a line end as a single newline; the carriage returns are not passed on.
    EXPECT_EQ(echo, "AB\nCD\n");
    // Row 24 (index 23) is the window's bottom: each line end there scrolls the window.
    EXPECT_EQ(video.textCell(21, 0) & 0xFF, 'A');
    // AB was written in row 23 and scrolled twice, to 21; CD was scrolled once, to 22. The
    // character is a cell's low byte, hence the mask.
    EXPECT_EQ(video.textCell(22, 0) & 0xFF, 'C');
    EXPECT_EQ(video.textCell(23, 0) & 0xFF, ' ');
    EXPECT_EQ(video.cursorRow(), 23);
    // With false as its second argument the character is not passed on to the host.
    video.teletype('Z', false);
    EXPECT_EQ(echo, "AB\nCD\n");
}

TEST(VideoAdapter, GraphicsModesDoNotEcho) {
    TextRecorder host;
    HostLink link{&host};
    VideoAdapter video(link);
    std::string& echo = host.echo;
    // The mode has to be set first: a new adapter starts in a mode that echoes, as the test before
    // this one shows.
    video.setMode(graphicsMode640x200);
    video.teletype('A');
    EXPECT_EQ(echo, "");
}

TEST(VideoAdapter, RenderIsTheNativeSize) {
    StandaloneVideo standalone;
    VideoAdapter& video = standalone.video;
    RgbFrame frame;
    // One frame serves all four modes, so each render has to set its size anew. Text is drawn in
    // cells of 8 by 16: 80 columns make 640 and 25 rows make 400.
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
    video.setMode(graphicsMode640x200);
    video.setPixel(639, 199, 1);
    // Set after the pixel is drawn, and still its colour changes: the screen keeps attributes, and
    // render looks up their colours.
    video.setPaletteRegister(1, 4);
    video.render(frame);
    // Three bytes a pixel and no padding make 640 x 200 x 3 = 384000 bytes, so the bottom right
    // pixel starts at 383997.
    const uint8_t* last = frame.pixels.data() + frame.pixels.size() - 3;
    EXPECT_EQ((Rgb{last[0], last[1], last[2]}), (Rgb{0xAA, 0, 0}));
    EXPECT_EQ(frame.pixels[0], 0);
}

class Latch final : public PortDevice {
public:
    // Adding the offset lets a read show which offset the bus passed on.
    uint8_t readPort(uint16_t offset) override { return uint8_t(value + offset); }
    void writePort(uint16_t, uint8_t v) override { value = v; }
    uint8_t value = 0;
};

TEST(PortBus, UnansweredReadsFloatAndRegistrationsUnregister) {
    PortBus bus;
    Latch latch;
    EXPECT_EQ(bus.readPortByte(0x300), 0xFF);
    bus.writePortByte(0x300, 1); // dropped
    {
        // The registration keeps the latch on the bus until the end of this block, so it has to be
        // held in a variable.
        auto registration = bus.attach(latch, 0x300, 4);
        ASSERT_TRUE(registration);
        // The latch holds 0x300 to 0x303, so a range from 0x303 shares one port with it.
        EXPECT_FALSE(bus.attach(latch, 0x303, 2)); // overlaps
        bus.writePortByte(0x301, 7);
        // The write left 7 and 0x302 is offset 2, so the read gives 9.
        EXPECT_EQ(bus.readPortByte(0x302), 9);
        // The first port past the range; the refused registration added nothing here either.
        EXPECT_EQ(bus.readPortByte(0x304), 0xFF);
    }
    EXPECT_EQ(bus.readPortByte(0x300), 0xFF);
    EXPECT_TRUE(bus.attach(latch, 0x303, 2));
}

// Answers each conversion with its number, and notes when it came.
class Ramp final : public MachineHost {
public:
    uint8_t convert(uint64_t conversion, double seconds) override {
        times.push_back(seconds);
        return uint8_t(conversion);
    }
    // Given the next sample as the answer, the machine calls again at that sample, so polled has
    // no gaps.
    uint64_t beforeKeyPoll(uint64_t sample) override {
        polled.push_back(sample);
        return sample + 1;
    }
    std::vector<double> times;
    std::vector<uint64_t> polled;
};

TEST(SoundBlasterDsp, DirectConversionsAdvanceTheClock) {
    PortBus bus;
    Ramp input;
    HostLink link{&input};
    EmulatedClock clock(100);
    SoundBlasterDsp dsp(bus, 0x220, link, clock);
    ASSERT_TRUE(dsp.attached());
    EXPECT_EQ(bus.readPortByte(0x22E) & 0x80, 0);
    bus.writePortByte(0x22C, 0x20);
    // Bit 7 of 0x22E tells that a byte waits at 0x22A, and the command 0x20 has just converted
    // one.
    EXPECT_EQ(bus.readPortByte(0x22E) & 0x80, 0x80);
    EXPECT_EQ(bus.readPortByte(0x22A), 1);
    bus.writePortByte(0x22C, 0x20);
    EXPECT_EQ(bus.readPortByte(0x22A), 2);
    bus.writePortByte(0x22C, 0x10); // another command converts nothing
    // A conversion gets the time at which its sample starts: 0 for the first and 1/100 s for the
    // second.
    EXPECT_EQ(input.times, (std::vector<double>{0.0, 0.01}));
    EXPECT_EQ(clock.samples(), 2u);
    // Writing 1 and then 0 to this port resets the card, which answers with 0xAA.
    bus.writePortByte(0x226, 1);
    bus.writePortByte(0x226, 0);
    EXPECT_EQ(bus.readPortByte(0x22A), 0xAA);
}

TEST(Keyboard, BufferHoldsFifteenAndPollsReturnKeyText) {
    MachineHost nobody;
    HostLink link{&nobody};
    EmulatedClock clock;
    Keyboard keyboard(link, clock);
    for (int i = 0; i < 15; ++i)
        EXPECT_TRUE(keyboard.press(keystroke(0x1E, uint8_t('a' + i))));
    EXPECT_FALSE(keyboard.press(keystroke(0x01, 27))); // dropped
    EXPECT_EQ(keyboard.pollKey(), (KeyText{1, {'a', 0}}));
    keyboard.discardTypeAhead();
    EXPECT_EQ(keyboard.pollKey(), KeyText{});
    keyboard.press(keystroke(0x48, 0));
    keyboard.press(keystroke(0x48, 0xE0));
    keyboard.press(ctrlBreakKeystroke);
    keyboard.press(keystroke(0x2E, 3));
    // Cursor keys come with a second byte of 0 or 0xE0; both read as two bytes, 0 and the scan
    // code.
    EXPECT_EQ(keyboard.pollKey(), (KeyText{2, {0, 0x48}}));
    EXPECT_EQ(keyboard.pollKey(), (KeyText{2, {0, 0x48}}));
    EXPECT_EQ(keyboard.pollKey(), KeyText{});
    EXPECT_EQ(keyboard.pollKey(), (KeyText{1, {3, 0}}));
    EXPECT_EQ(clock.samples(), 6u); // passes without a card count as samples
}

// One count of samples: conversions where a card answers, passes of the key poll otherwise.
TEST(EmulatedClock, CountsConversionsOrPassesAndStopsAtItsLimit) {
    Ramp host;
    HostLink link{&host};
    PortBus bus;
    EmulatedClock clock(100);
    SoundBlasterDsp dsp(bus, 0x220, link, clock);
    Keyboard keyboard(link, clock);
    for (int pass = 0; pass < 3; ++pass) {
        bus.writePortByte(0x22C, 0x20); // a pass that converts
        keyboard.pollKey();
    }
    keyboard.pollKey(); // a pass with nothing at the card
    EXPECT_EQ(host.polled, (std::vector<uint64_t>{1, 2, 3, 4}));
    // Three conversions and one poll without a conversion make 4 samples, 0.04 s at 100 a second.
    // A poll after a conversion adds none.
    EXPECT_EQ(clock.seconds(), 0.04);
    clock.stopAfter(5);
    bus.writePortByte(0x22C, 0x20);
    EXPECT_THROW(bus.writePortByte(0x22C, 0x20), MachineHalt); // would start sample 6
    // Sample 4 was a poll without a conversion and sample 6 never reached the host, which leaves
    // 1, 2, 3 and 5.
    EXPECT_EQ(host.times.size(), 4u);
}

// Without a card nothing marks where a pass starts: the last one stops the machine at its own
// poll, once the host has seen it, before the next pass draws anything.
TEST(EmulatedClock, WithoutACardTheLastPassStopsAtItsPoll) {
    Ramp host;
    HostLink link{&host};
    EmulatedClock clock(100);
    Keyboard keyboard(link, clock);
    clock.stopAfter(3);
    keyboard.pollKey();
    keyboard.pollKey();
    keyboard.press(keystroke(0x1E, 'a'));
    EXPECT_THROW(keyboard.pollKey(), MachineHalt);
    EXPECT_EQ(host.polled, (std::vector<uint64_t>{1, 2, 3}));
    EXPECT_FALSE(keyboard.empty()); // the key waits unread
}

} // namespace
