#include "platform/SoundBlaster.h"

#include "support/Ramp.h"

#include <cmath>
#include <gtest/gtest.h>
#include <vector>

namespace {

TEST(SoundBlasterDsp, DirectConversionsAdvanceTheClock) {
    PortBus bus;
    Ramp input;
    HostLink link{&input};
    EmulatedClock clock(100);
    SoundBlasterDsp dsp(bus, 0x220, link, clock);
    ASSERT_TRUE(dsp.attached());
    EXPECT_EQ(bus.readPortByte(0x22E) & 0x80, 0);
    bus.writePortByte(0x22C, 0x20);
    EXPECT_EQ(bus.readPortByte(0x22E) & 0x80, 0x80);
    EXPECT_EQ(bus.readPortByte(0x22A), 1);
    bus.writePortByte(0x22C, 0x20);
    EXPECT_EQ(bus.readPortByte(0x22A), 2);
    bus.writePortByte(0x22C, 0x10); // another command converts nothing
    EXPECT_EQ(input.times, (std::vector<double>{0.0, 0.01}));
    EXPECT_EQ(clock.samples(), 2u);
    bus.writePortByte(0x226, 1);
    bus.writePortByte(0x226, 0);
    EXPECT_EQ(bus.readPortByte(0x22A), 0xAA);
}

// What each of the card's ports reads, before a conversion and while its byte waits.
TEST(SoundBlasterDsp, EachPortReadsAsTheCardsRegisters) {
    struct Case {
        uint16_t port;
        uint8_t idle, waiting; // before the conversion; after it, before its byte is read
    };
    for (const Case& c :
         {Case{0x22A, 0x00, 1}, Case{0x22C, 0x7F, 0x7F}, Case{0x22E, 0x7F, 0xFF},
          Case{0x220, 0xFF, 0xFF}, Case{0x226, 0xFF, 0xFF}, Case{0x22F, 0xFF, 0xFF}}) {
        SCOPED_TRACE(c.port);
        PortBus bus;
        Ramp input;
        HostLink link{&input};
        EmulatedClock clock(100);
        SoundBlasterDsp dsp(bus, 0x220, link, clock);
        EXPECT_EQ(bus.readPortByte(c.port), c.idle);
        // The command written to any other port converts nothing.
        if (c.port != 0x22C) bus.writePortByte(c.port, 0x20);
        EXPECT_EQ(clock.samples(), 0u);
        bus.writePortByte(0x22C, 0x20);
        EXPECT_EQ(bus.readPortByte(c.port), c.waiting);
    }
}

// A host that does not read the moments gets none worked out, and the same levels and clock.
TEST(SoundBlasterDsp, AHostThatDoesNotReadTheMomentsGetsNone) {
    PortBus bus;
    Ramp input;
    HostLink link{&input, ConversionMoments::Unused};
    EmulatedClock clock(100);
    SoundBlasterDsp dsp(bus, 0x220, link, clock);
    for (uint8_t conversion = 1; conversion <= 3; ++conversion) {
        bus.writePortByte(0x22C, 0x20);
        EXPECT_EQ(bus.readPortByte(0x22A), conversion);
    }
    ASSERT_EQ(input.times.size(), 3u);
    for (const double seconds : input.times)
        EXPECT_TRUE(std::isnan(seconds));
    EXPECT_EQ(clock.samples(), 3u);
    EXPECT_DOUBLE_EQ(clock.seconds(), 0.03);
}

} // namespace
