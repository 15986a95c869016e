#include "support/TestMachine.h"

#include <gtest/gtest.h>
#include <random>
#include <string>
#include <vector>

namespace {

// Runs the module with a key script until it starts sample `samples` + 1 or ends by itself.
struct CycleRun {
    explicit CycleRun(const std::string& script, uint64_t samples = 100) {
        test.host.script(script);
        run = runWholeModule(test, samples);
    }
    const RecorderState& state() const { return test.module->state; }
    Rgb colour(int attribute) const { return test.machine.video.attributeColour(attribute); }

    TestMachine test;
    ModuleRun run;
};

constexpr Rgb black{0, 0, 0}, blue{0, 0, 0xAA}, green{0, 0xAA, 0}, brightWhite{255, 255, 255};

TEST(RecorderCycle, SamplesWithoutEndAndStartsBlueOnWhite) {
    CycleRun run("", 1000);
    EXPECT_TRUE(run.run.halted); // still running when stopped
    EXPECT_EQ(run.test.machine.clock.samples(), 1000u);
    EXPECT_EQ(run.state().backColour, 1);
    EXPECT_EQ(run.colour(0), blue);
    EXPECT_EQ(run.colour(1), brightWhite);
    EXPECT_EQ(run.test.machine.video.mode().number, graphicsMode640x200);
}

TEST(RecorderCycle, ColourKeysStepThePaletteInEitherCase) {
    CycleRun run("1:f 2:F 3:b");
    EXPECT_EQ(run.state().foreColour, 2);
    EXPECT_EQ(run.colour(1), green);
    EXPECT_EQ(run.state().backColour, 2);
    EXPECT_EQ(run.colour(0), green);
}

TEST(RecorderCycle, SixteenForePressesComeBackRound) {
    std::string script;
    for (int i = 1; i <= 16; ++i)
        script += std::to_string(i * 2) + ":F ";
    CycleRun run(script);
    EXPECT_EQ(run.state().foreColour, 0);
    EXPECT_EQ(run.colour(1), black);
    CycleRun fifteen("1:F 2:F 3:F 4:F 5:F 6:F 7:F 8:F 9:F 10:F 11:F 12:F 13:F 14:F 15:F");
    EXPECT_EQ(fifteen.state().foreColour, 15);
    EXPECT_EQ(fifteen.colour(1), brightWhite);
}

TEST(RecorderCycle, SpeedKeysRedrawAndKeepTheColours) {
    CycleRun run("1:F 30:] 31:]", 36);
    EXPECT_EQ(run.state().speedFactor, 1);
    EXPECT_EQ(run.state().scrollStep, 4);
    EXPECT_EQ(run.state().backColour, 1);
    EXPECT_EQ(run.colour(0), blue);
    EXPECT_EQ(run.colour(1), blue); // F's colour 1 survived both redraws
    // The chart was wiped at pass 31: five passes since, one advance, nothing left of 531.
    for (int x = 0; x < 531; ++x)
        ASSERT_EQ(run.test.pixel(x, 90), 0) << x;
    CycleRun slow("5:] 10:[", 12);
    EXPECT_EQ(slow.state().scrollStep, 2);
    EXPECT_EQ(slow.state().speedFactor, 0.5f);
}

TEST(RecorderCycle, BackgroundWrapsToBlackAndASpeedKeyKeepsIt) {
    std::string script;
    for (int i = 1; i <= 15; ++i)
        script += std::to_string(i) + ":B ";
    CycleRun run(script + "20:]", 25);
    EXPECT_EQ(run.state().backColour, 0);
    EXPECT_EQ(run.colour(0), black);
}

TEST(RecorderCycle, KeysWithoutAMeaningDoNothing) {
    CycleRun run("3:UP 4:F1 5:CTRL-C 6:CTRL-BREAK 7:ENTER 8:x", 20);
    EXPECT_TRUE(run.run.halted);
    EXPECT_EQ(run.state().foreColour, 0);
    EXPECT_EQ(run.state().backColour, 1);
    EXPECT_EQ(run.state().speedFactor, 0.5f);
}

TEST(RecorderCycle, EscLeavesTheSuiteScreenAndRestoresTheStartScreen) {
    CycleRun run("10:F 50:ESC");
    EXPECT_FALSE(run.run.halted);
    EXPECT_EQ(run.run.exitCode, 0);
    EXPECT_EQ(run.test.machine.clock.samples(), 50u);
    // Started from the DOS prompt: program end brings the 80x25 text screen back.
    EXPECT_EQ(run.test.machine.video.mode().number, textMode80x25);
}

TEST(RecorderCycle, EscFromTheSuiteScreenLeavesItAsItIs) {
    // Started on the suite's screen: 640x480 with 60 text rows.
    TestMachine test;
    test.machine.video.setMode(graphicsMode640x480);
    test.machine.video.loadGraphicsFont8x8();
    test.host.script("20:ESC");
    EXPECT_EQ(runWholeModule(test).exitCode, 0);
    const VideoAdapter& video = test.machine.video;
    EXPECT_EQ(video.mode().number, graphicsMode640x480);
    EXPECT_EQ(video.rows(), 60);
    EXPECT_EQ(video.cursorRow(), 0);
    EXPECT_EQ(video.cursorColumn(), 0);
    for (int y = 0; y < 480; ++y)
        for (int x = 0; x < 640; ++x)
            ASSERT_EQ(video.pixel(x, y), 0);
    EXPECT_EQ(video.paletteRegister(1), 1); // default palette
}

TEST(RecorderCycle, ExitNeedsAVgaForTheSuiteScreen) {
    MachineConfig ega;
    ega.adapter = AdapterKind::Ega;
    TestMachine test(" P:544 DMA1/R+0", {std::string("PROMPT=") + buildLauncherToken}, ega);
    test.host.script("3:ESC");
    EXPECT_EQ(runWholeModule(test).exitCode, 0);
    EXPECT_EQ(test.out(), "\nIllegal function call in module CHARTREC at address 1200:0068\n");
    EXPECT_EQ(test.machine.video.mode().number, textMode80x25);
}

TEST(RecorderCycle, PaletteNeedsAnEgaOrVgaAfterTheFirstPanel) {
    MachineConfig cga;
    cga.adapter = AdapterKind::Cga;
    TestMachine test(" P:544 DMA1/R+0", {std::string("PROMPT=") + buildLauncherToken}, cga);
    EXPECT_EQ(runWholeModule(test).exitCode, 0);
    EXPECT_EQ(test.out(), "\nIllegal function call in module CHARTREC at address 1200:0040\n");
}

TEST(RecorderCycle, AnUnusablePortFailsAtTheFirstSampleAfterThePanel) {
    TestMachine overflow("AB9E9xxxxx", {std::string("PROMPT=") + buildLauncherToken});
    EXPECT_EQ(runWholeModule(overflow).exitCode, 0);
    EXPECT_EQ(overflow.out(), "\nOverflow in module CHARTREC at address 2100:0010\n");
    // The panel was drawn before the failure; program end restored the text screen.
    EXPECT_EQ(overflow.machine.video.mode().number, textMode80x25);
}

// What anyone outside could have looked at, at one poll.
struct Look {
    uint64_t poll = 0;
    std::vector<uint8_t> frame;
    std::vector<uint8_t> newestColumns; // x 531..534 of rows 56..128, column by column
    std::vector<uint16_t> scrollBuffer; // empty when not read at this poll
    uint64_t changeCount = 0;
};

// Plays the same random script whatever the video shortcuts: the same bytes, the same keys at the
// same polls, the same looks.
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

std::vector<Look> runScript(uint32_t seed, const std::string& tail, VideoShortcuts shortcuts) {
    MachineConfig config;
    config.videoShortcuts = shortcuts;
    TestMachine test(tail, {std::string("PROMPT=") + buildLauncherToken}, config);
    RandomScript script(seed, *test.module);
    script.keyboard = &test.machine.keyboard;
    test.machine.setHost(script);
    EXPECT_TRUE(runWholeModule(test, 20'000).halted);
    script.look(20'000, true);
    return std::move(script.looks);
}

// Whole runs with the video shortcuts against the plane alone: random samples, random keys
// (colours, speeds, keys the module ignores), every input range, and at random polls a frame, the
// column read the roll makes, and now and then the scroll buffer as read from outside. Every one
// of them must be the same either way.
TEST(RecorderCycle, RandomScriptsShowThePixelsOfThePlaneAloneAtEveryLook) {
    const std::vector<std::string> ranges{"-2", "-1", "+0", "+1", "+2"};
    for (uint32_t seed = 1; seed <= 10; ++seed) {
        const std::string tail = " P:544 DMA1/R" + ranges[seed % ranges.size()];
        const std::vector<Look> plain = runScript(seed, tail, planeAlone);
        const std::vector<Look> fast = runScript(seed, tail, VideoShortcuts{});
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
