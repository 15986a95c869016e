// The card's input as the host asks it: a sequence of levels (noise, a constant, a raw file)
// a block at a time, anything else at each conversion, and the same levels either way.
#include "host/InputLevels.h"

#include "host/RecorderHost.h"
#include "host/sources/SignalSources.h"
#include "support/LiveRun.h"
#include "support/Programs.h"

#include <algorithm>
#include <cmath>
#include <fcntl.h>
#include <fstream>
#include <gtest/gtest.h>
#include <span>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

// Levels 0, 1, 2, ... (mod 256), at most `atHand` a time when given as a sequence; counts how
// often it is asked, either way.
class CountedRamp final : public AnalogInput {
public:
    CountedRamp(bool inSequence, size_t atHand) : inSequence(inSequence), atHand(atHand) {}
    uint8_t convert(double) override {
        ++conversionsAsked;
        return uint8_t(given++);
    }
    uint8_t convertNumbered(Pass pass, double seconds) override {
        passes.push_back(pass.number());
        return convert(seconds);
    }
    size_t nextLevels(std::span<uint8_t> levels) override {
        ++blocksAsked;
        if (!inSequence) return 0;
        const size_t count = std::min(levels.size(), atHand);
        for (size_t i = 0; i < count; ++i)
            levels[i] = uint8_t(given++);
        return count;
    }
    bool hearsTime() const override { return !inSequence; }

    bool inSequence;
    size_t atHand;
    uint64_t given = 0, conversionsAsked = 0, blocksAsked = 0;
    std::vector<uint64_t> passes;
};

TEST(InputLevels, ASequenceIsTakenInBlocksAndAnyOtherInputAtEachConversion) {
    struct Case {
        bool inSequence;
        size_t atHand;
        uint64_t blocksAsked, conversionsAsked;
    };
    constexpr uint64_t conversions = 5000;
    for (const Case& c :
         {Case{true, 7, (conversions + 6) / 7, 0},
          Case{true, 100000, (conversions + 1023) / 1024, 0}, Case{false, 0, 1, conversions}}) {
        SCOPED_TRACE(testing::Message() << c.inSequence << " " << c.atHand);
        CountedRamp input(c.inSequence, c.atHand);
        InputLevels levels(&input);
        std::vector<int> heard;
        for (uint64_t pass = 1; pass <= conversions; ++pass)
            heard.push_back(levels.next(Pass::numbered(pass), double(pass) / 100));
        for (uint64_t i = 0; i < conversions; ++i)
            ASSERT_EQ(heard[i], int(i % 256)) << "conversion " << i;
        EXPECT_EQ(input.blocksAsked, c.blocksAsked);
        EXPECT_EQ(input.conversionsAsked, c.conversionsAsked);
        if (!c.inSequence) {
            EXPECT_EQ(input.passes.back(), conversions);
        }
    }
    InputLevels silence(nullptr);
    EXPECT_EQ(silence.next(Pass::numbered(1), 0), zeroLevel);
}

// Through the host in a headless run: the input in sequence is asked about once a block, not
// once a conversion.
TEST(InputLevels, AHeadlessRunAsksASequenceOnceABlock) {
    CountedRamp input(true, 100000);
    Machine machine(LiveRun::config("P:544 DMA1/R+0", AdapterKind::Vga));
    Module module(machine);
    constexpr uint64_t run = 20000;
    {
        RecorderHost host(machine, {.input = &input, .state = &module.state});
        EXPECT_TRUE(runModuleFor(module, run).halted);
    }
    EXPECT_EQ(input.conversionsAsked, 0u);
    EXPECT_LE(input.blocksAsked, run / 1024 + 1);
    EXPECT_GE(input.given, run);
}

// Through the host in a headless run: an input that hears the moment is asked at each
// conversion's own; one that does not is asked without one (NaN), the card sparing the division,
// in emulated time and under --rate max alike.
TEST(InputLevels, OnlyAnInputThatHearsTheMomentIsGivenIt) {
    class MomentsAsked final : public AnalogInput {
    public:
        explicit MomentsAsked(bool hears) : hears(hears) {}
        uint8_t convert(double seconds) override {
            moments.push_back(seconds);
            return 128;
        }
        bool hearsTime() const override { return hears; }
        bool hears;
        std::vector<double> moments;
    };
    struct Case {
        bool hears, wallClock;
    };
    for (const Case& c : {Case{true, false}, Case{false, false}, Case{false, true}}) {
        SCOPED_TRACE(testing::Message() << c.hears << " " << c.wallClock);
        MomentsAsked input(c.hears);
        Machine machine(LiveRun::config("P:544 DMA1/R+0", AdapterKind::Vga));
        Module module(machine);
        {
            RecorderHost host(machine,
                              {.input = &input, .wallClock = c.wallClock, .state = &module.state});
            EXPECT_TRUE(runModuleFor(module, 300).halted);
        }
        ASSERT_EQ(input.moments.size(), 300u);
        for (size_t i = 0; i < input.moments.size(); ++i) {
            if (c.hears)
                ASSERT_DOUBLE_EQ(input.moments[i], double(i) / 200) << "conversion " << i + 1;
            else
                ASSERT_TRUE(std::isnan(input.moments[i])) << "conversion " << i + 1;
        }
    }
}

// Each input that gives a sequence gives in blocks what it gives one conversion at a time; the
// blocks' sizes are odd, so that noise's levels taken four at a time end in a few taken singly.
TEST(InputLevels, TheInputsGiveTheSameLevelsInBlocksAsOneByOne) {
    ScratchFolder scratch;
    std::string bytes;
    for (int i = 0; i < 3000; ++i)
        bytes.push_back(char((i * 37) % 251));
    std::ofstream(scratch / "ramp.raw", std::ios::binary) << bytes;
    struct Case {
        std::string input;
        bool inSequence;
    };
    for (const Case& c :
         {Case{"noise", true}, Case{"noise:0.3,-0.6", true}, Case{"noise:3", true},
          Case{"noise:-1.7,0.4", true}, Case{"noise:0.001,0.999", true}, Case{"dc:0.3", true},
          Case{"dc:-1", true}, Case{"raw:" + (scratch / "ramp.raw").string(), true},
          Case{"sine:3", false}, Case{"square:7,0.5", false}}) {
        SCOPED_TRACE(c.input);
        std::string error;
        auto single = openSignalSource(c.input, {}, error);
        auto blocks = openSignalSource(c.input, {}, error);
        ASSERT_TRUE(single && blocks) << error;
        std::vector<uint8_t> one, many(7000);
        for (size_t i = 0; i < many.size(); ++i)
            one.push_back(single->input->convert(double(i)));
        std::span<uint8_t> left(many);
        while (!left.empty()) {
            const size_t given =
                blocks->input->nextLevels(left.first(std::min<size_t>(left.size(), 997)));
            if (!c.inSequence) {
                EXPECT_EQ(given, 0u);
                break;
            }
            ASSERT_GT(given, 0u);
            left = left.subspan(given);
        }
        if (c.inSequence) {
            EXPECT_EQ(many, one);
        }
    }
}

// A raw stream that ends stops a run that must stop there after its last byte, not before: its
// bytes come as they are at hand, then the end.
TEST(InputLevels, ARawStreamGivesItsLastBytesBeforeItsEnd) {
    int ends[2];
    ASSERT_EQ(::pipe(ends), 0);
    // Written before it is opened, which waits for the first bytes.
    const std::string written = "\x01\x02\x03\x04\x05";
    ASSERT_EQ(::write(ends[1], written.data(), written.size()), ssize_t(written.size()));
    std::string error;
    auto source = openSignalSource("raw:/proc/self/fd/" + std::to_string(ends[0]),
                                   {.stopAtFileEnd = true}, error);
    ::close(ends[1]);
    ::close(ends[0]);
    ASSERT_TRUE(source) << error;
    std::vector<uint8_t> heard(8);
    size_t got = 0;
    bool stopped = false;
    try {
        for (;;)
            got += source->input->nextLevels(std::span<uint8_t>(heard).subspan(got, 1));
    } catch (const MachineHalt& halt) {
        stopped = halt.exitCode == 0;
    }
    EXPECT_TRUE(stopped);
    EXPECT_EQ(std::string(heard.begin(), heard.begin() + long(got)), written);
}

} // namespace
