// Whole runs of the module on the fast video engine against the plain one: random samples,
// random keys (colours, speeds, keys the module ignores), every input range, and at random polls
// a frame, the column read the roll makes, and now and then the scroll buffer as read from
// outside. Every one of them must be the same on both engines.
#include "support/TestMachine.h"

#include <gtest/gtest.h>
#include <random>
#include <string>
#include <vector>

namespace {

// What anyone outside could have looked at, at one poll.
struct Look {
    uint64_t poll = 0;
    std::vector<uint8_t> frame;
    std::vector<uint8_t> newestColumns; // x 531..534 of rows 56..128, column by column
    std::vector<uint16_t> scrollBuffer; // empty when not read at this poll
    uint64_t changeCount = 0;
};

// Plays the same random script on either engine: the same bytes, the same keys at the same
// polls, the same looks.
class RandomScript final : public TestHost {
public:
    RandomScript(uint32_t seed, Module& module) : random(seed), module(module) {}

    uint8_t convert(uint64_t, double) override { return uint8_t(random()); }

    uint64_t beforeKeyPoll(uint64_t poll) override {
        if (random() % 97 == 0) {
            static constexpr char keys[] = {'F', 'b', 'B', ']', '[', 'x', 'f', ' '};
            const char key = keys[random() % sizeof keys];
            keyboard->press(keystroke(0x10, uint8_t(key)));
        }
        if (random() % 401 == 0) look(poll, random() % 3 == 0);
        return poll + 1;
    }

    void look(uint64_t poll, bool readScrollBuffer) {
        Look seen;
        seen.poll = poll;
        RgbFrame frame;
        module.machine.video.render(frame);
        seen.frame = std::move(frame.pixels);
        seen.newestColumns.resize(4 * 73);
        module.machine.video.graphicsMemory().readColumns({531, 56, 534, 128}, seen.newestColumns);
        if (readScrollBuffer) {
            const auto words = module.scrollBuffer.words();
            seen.scrollBuffer.assign(words.begin(), words.end());
        }
        seen.changeCount = module.machine.video.changeCount();
        looks.push_back(std::move(seen));
    }

    std::vector<Look> looks;

private:
    std::mt19937 random;
    Module& module;
};

std::vector<Look> runScript(uint32_t seed, const std::string& tail, VideoEngine engine) {
    MachineConfig config;
    config.videoEngine = engine;
    TestMachine test(tail, {std::string("PROMPT=") + buildLauncherToken}, config);
    RandomScript script(seed, *test.module);
    script.keyboard = &test.machine.keyboard;
    test.machine.setHost(script);
    EXPECT_TRUE(runWholeModule(test, 20'000).halted);
    script.look(20'000, true);
    return std::move(script.looks);
}

TEST(VideoEngineRuns, RandomScriptsShowThePlainEnginesPixelsAtEveryLook) {
    const std::vector<std::string> ranges{"-2", "-1", "+0", "+1", "+2"};
    for (uint32_t seed = 1; seed <= 10; ++seed) {
        const std::string tail = " P:544 DMA1/R" + ranges[seed % ranges.size()];
        const std::vector<Look> plain = runScript(seed, tail, VideoEngine::Plain);
        const std::vector<Look> fast = runScript(seed, tail, VideoEngine::Fast);
        ASSERT_EQ(plain.size(), fast.size()) << "seed " << seed;
        ASSERT_GT(plain.size(), 30u);
        const std::vector<uint8_t>* lastFrame = nullptr;
        uint64_t lastChangeCount = 0;
        for (size_t i = 0; i < plain.size(); ++i) {
            const std::string where =
                "seed " + std::to_string(seed) + " poll " + std::to_string(plain[i].poll);
            ASSERT_EQ(plain[i].poll, fast[i].poll) << where;
            ASSERT_TRUE(plain[i].frame == fast[i].frame) << where;
            ASSERT_EQ(plain[i].newestColumns, fast[i].newestColumns) << where;
            ASSERT_EQ(plain[i].scrollBuffer, fast[i].scrollBuffer) << where;
            if (lastFrame != nullptr && *lastFrame != fast[i].frame) {
                ASSERT_NE(fast[i].changeCount, lastChangeCount) << "unannounced change, " << where;
            }
            lastFrame = &fast[i].frame;
            lastChangeCount = fast[i].changeCount;
        }
    }
}

} // namespace
