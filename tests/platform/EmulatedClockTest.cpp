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

// Told a time, the clock stops before the first sample that would start at it or later, at the
// rate in force and through its changes: exactly duration x rate samples at a steady rate.
TEST(EmulatedClock, StopsAtATimeThroughChangesOfRate) {
    struct Case {
        const char* what;
        double rate, seconds;
        uint64_t changeAt; // 0: no change
        double changedRate;
        uint64_t samples;
    };
    const std::vector<Case> cases{
        {"90 s at 200", 200, 90, 0, 0, 18000},
        {"a product a hair off a whole number", 30, 0.1, 0, 0, 3},
        {"a part of a sample is a whole one", 3, 1.5, 0, 0, 5},
        {"no time at all", 200, 0, 0, 0, 0},
        {"twice the rate from 5 s", 200, 10, 1000, 400, 3000},
        {"a slower rate from 1.5 s", 200, 2, 300, 1, 301},
        {"a change after the end", 200, 1, 500, 400, 200},
    };
    for (const Case& c : cases) {
        EmulatedClock clock(c.rate);
        clock.stopAt(c.seconds);
        uint64_t started = 0;
        try {
            for (; started < 100000; ++started) {
                if (c.changeAt != 0 && clock.samples() == c.changeAt)
                    clock.setSamplesPerSecond(c.changedRate);
                clock.startConversion();
            }
        } catch (const MachineHalt& halt) {
            EXPECT_EQ(halt.exitCode, 0) << c.what;
        }
        EXPECT_EQ(started, c.samples) << c.what;
    }
}

} // namespace
