/*
 * Checks that a device answers on the port bus only while its registration lives, that unanswered
 * ports read 0xFF, and that ranges may not overlap.
 */
#include "platform/PortBus.h"

#include <gtest/gtest.h>

namespace {

class Latch final : public PortDevice {
public:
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
        auto registration = bus.attach(latch, 0x300, 4);
        ASSERT_TRUE(registration);
        EXPECT_FALSE(bus.attach(latch, 0x303, 2)); // overlaps
        bus.writePortByte(0x301, 7);
        // The latch holds 7 and adds the port's offset, 2.
        EXPECT_EQ(bus.readPortByte(0x302), 9);
        EXPECT_EQ(bus.readPortByte(0x304), 0xFF);
    }
    EXPECT_EQ(bus.readPortByte(0x300), 0xFF);
    EXPECT_TRUE(bus.attach(latch, 0x303, 2));
}

} // namespace
