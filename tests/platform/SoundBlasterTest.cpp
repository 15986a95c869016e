#include "platform/SoundBlaster.h"

#include "support/Ramp.h"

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

} // namespace
