/*
 * Checks how one sample is taken from the emulated sound card. takeSample turns the two float port
 * fields into port numbers, writes the command byte 0x20 to one, reads a byte from the other, then
 * scales, clamps and stores the result in the recorder's state. The tests run it on a fresh test
 * machine, with the card in place, with a recorder of port accesses instead, or with no card at
 * all. toPortNumber is also checked by itself, as it decides which fields overflow.
 */
#include "input/Sampler.h"

#include "common/ModuleError.h"
#include "support/TestMachine.h"

#include <gtest/gtest.h>
#include <limits>
#include <vector>

namespace {

// Records every port access of the emulated PC, answering reads with a fixed byte.
class PortRecorder final : public PortDevice {
public:
    struct Access {
        bool write;
        uint16_t port;
        uint8_t value;
        friend bool operator==(const Access&, const Access&) = default;
    };
    uint8_t readPort(uint16_t offset) override {
        // The recorder is attached at 0 over the whole port range, so the offset it is given
        // equals the port number.
        accesses.push_back({false, offset, answer});
        return answer;
    }
    void writePort(uint16_t offset, uint8_t value) override {
        accesses.push_back({true, offset, value});
    }
    std::vector<Access> accesses;
    uint8_t answer = 0x5A;
};

// Takes one sample on a new machine whose host supplies the given raw byte, and returns what was
// stored. The ports are the card's base 544 plus 12 and plus 10.
float sampleFor(float gain, float offset, uint8_t raw) {
    TestMachine test;
    test.host.values = {raw};
    RecorderState& s = test.module->state;
    s.commandPort = 556;
    s.readPort = 554;
    s.gain = gain;
    s.offset = offset;
    takeSample(*test.module);
    return s.sample;
}

TEST(TakeSample, ScalesAndClampsForEveryPreset) {
    struct Case {
        float gain, offset;
        int raw;
        float sample;
    };
    // The sample is raw * gain + offset, held to 0..255 and divided by 4. For gain 3 and offset
    // -256, raw 86 gives 2 and so 0.5, while raw 171 gives 257, is held to 255 and ends as 63.75.
    // These values are exact in binary, so they can be compared without a tolerance.
    const std::vector<Case> cases{
        {1, 0, 0, 0},
        {1, 0, 128, 32},
        {1, 0, 255, 63.75f},
        {1, 0, 77, 19.25f},
        {0.5f, 63, 0, 15.75f},
        {0.5f, 63, 128, 31.75f},
        {0.5f, 63, 255, 47.625f},
        {0.25f, 95, 0, 23.75f},
        {0.25f, 95, 128, 31.75f},
        {0.25f, 95, 255, 39.6875f},
        {2, -128, 0, 0},
        {2, -128, 63, 0},
        {2, -128, 64, 0},
        {2, -128, 128, 32},
        {2, -128, 191, 63.5f},
        {2, -128, 192, 63.75f},
        {2, -128, 255, 63.75f},
        {3, -256, 0, 0},
        {3, -256, 85, 0},
        {3, -256, 86, 0.5f},
        {3, -256, 128, 32},
        {3, -256, 170, 63.5f},
        {3, -256, 171, 63.75f},
        {3, -256, 255, 63.75f},
    };
    for (const Case& c : cases)
        EXPECT_EQ(sampleFor(c.gain, c.offset, uint8_t(c.raw)), c.sample)
            << "gain " << c.gain << " offset " << c.offset << " raw " << c.raw;
}

TEST(TakeSample, WritesTheCommandThenReadsOnEveryCall) {
    struct Case {
        float portBase;
        uint16_t commandPort, readPort;
    };
    // Base -13 gives -1 and -3, which wrap to 65535 and 65533. Base 2.5 gives 14.5 and 12.5, which
    // round to the even 14 and 12.
    for (const Case& c :
         std::vector<Case>{{544, 556, 554}, {-13, 65535, 65533}, {2.5f, 14, 12}, {0, 12, 10}}) {
        TestMachine test;
        PortRecorder recorder;
        auto registration = test.machine.ports.attach(recorder, 0, 65536);
        ASSERT_FALSE(registration); // the card already sits at 0x220
        // The card has to give up its ports first, because the port space refuses a device whose
        // range overlaps one already attached.
        test.machine.soundCard.reset();
        registration = test.machine.ports.attach(recorder, 0, 65536);
        ASSERT_TRUE(registration);
        RecorderState& s = test.module->state;
        s.gain = 1;
        s.commandPort = c.portBase + 12;
        s.readPort = c.portBase + 10;
        takeSample(*test.module);
        // The second call shows that the command is written again before each read, not just once
        // at the start.
        takeSample(*test.module);
        using Access = PortRecorder::Access;
        const std::vector<Access> expected{{true, c.commandPort, 0x20},
                                           {false, c.readPort, 0x5A},
                                           {true, c.commandPort, 0x20},
                                           {false, c.readPort, 0x5A}};
        EXPECT_EQ(recorder.accesses, expected) << "base " << c.portBase;
        EXPECT_EQ(s.sample, 0x5A / 4.0f);
    }
}

TEST(TakeSample, PortFieldsOutsideTheRangeOverflowAtTheFirstSample) {
    // 65524 is the closest case above: its command port is 65536, one too many, though its read
    // port 65534 would fit. -32781 gives -32769, one below the lowest value accepted.
    for (float portBase : {100000.0f, -32781.0f, 65524.0f}) {
        TestMachine test;
        test.module->state.commandPort = portBase + 12;
        test.module->state.readPort = portBase + 10;
        EXPECT_THROW(takeSample(*test.module), ModuleError) << portBase;
        EXPECT_EQ(test.machine.clock.samples(), 0u); // nothing reached the card
    }
}

// Accepted values run from -32768 to 65535 after rounding, and a negative one has 65536 added:
// -32768 becomes 32768. Rounding comes before the range check, so 65535.5 goes to 65536 and is
// refused, while -0.4 becomes port 0.
TEST(ToPortNumber, RoundsHalvesToEvenAndWrapsNegatives) {
    EXPECT_EQ(toPortNumber(554.5f), 554);
    EXPECT_EQ(toPortNumber(555.5f), 556);
    EXPECT_EQ(toPortNumber(65535), 65535);
    EXPECT_EQ(toPortNumber(-1), 65535);
    EXPECT_EQ(toPortNumber(-32768), 32768);
    EXPECT_EQ(toPortNumber(-0.4f), 0);
    // Past the port range, as far as a float's integers reach and beyond.
    for (const float beyond :
         {65535.5f, -32768.6f, 2147483648.0f, -2147483648.0f, 3.0e9f, -3.0e9f,
          std::numeric_limits<float>::infinity(), -std::numeric_limits<float>::infinity(),
          std::numeric_limits<float>::quiet_NaN()})
        EXPECT_THROW(toPortNumber(beyond), ModuleError) << beyond;
}

TEST(TakeSample, AnAbsentCardReadsTheFloatingBus) {
    MachineConfig noCard;
    // The card is taken out of the configuration before the machine is built. With no device at
    // the port the read gives 255, so the sample is full scale, 63.75, and no error is raised.
    noCard.soundCardBase.reset();
    TestMachine test("", {}, noCard);
    RecorderState& s = test.module->state;
    s.gain = 1;
    s.commandPort = 556;
    s.readPort = 554;
    takeSample(*test.module);
    EXPECT_EQ(s.sample, 255 / 4.0f);
}

} // namespace
