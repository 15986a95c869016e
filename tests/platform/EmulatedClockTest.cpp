#include "platform/EmulatedClock.h"

#include "platform/Keyboard.h"
#include "platform/SoundBlaster.h"
#include "support/Ramp.h"

#include <gtest/gtest.h>
#include <vector>

namespace {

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
    EXPECT_EQ(clock.seconds(), 0.04);
    clock.stopAfter(5);
    bus.writePortByte(0x22C, 0x20);
    EXPECT_THROW(bus.writePortByte(0x22C, 0x20), MachineHalt); // would start sample 6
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
