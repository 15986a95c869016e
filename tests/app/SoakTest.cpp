// Long runs: random keys (all but Esc) and noise at every input range, no fault, memory flat,
// and the screen still the recorder's at the end. CHARTREC_SOAK_SAMPLES sets the samples of each
// range; the README gives the long form.
#include "host/options/KeyScript.h"
#include "support/TestMachine.h"

#include <cstdlib>
#include <gtest/gtest.h>
#include <random>
#include <sys/resource.h>

namespace {

uint64_t samplesPerRange() {
    if (const char* setting = std::getenv("CHARTREC_SOAK_SAMPLES"))
        return std::strtoull(setting, nullptr, 10);
#if defined(__SANITIZE_ADDRESS__)
    return 200'000;
#else
    return 2'000'000;
#endif
}

long peakKilobytes() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

// Presses a random key, never Esc, every few hundred passes; notes the peak memory half way.
class RandomKeys final : public TestHost {
public:
    RandomKeys(uint64_t stream, uint64_t samples) : random(stream), samples(samples) {
        for (const char* name :
             {"ENTER", "SPACE", "TAB",   "BACKSPACE", "CTRL-C", "CTRL-BREAK", "UP",
              "DOWN",  "LEFT",  "RIGHT", "HOME",      "END",    "PGUP",       "PGDN",
              "INS",   "DEL",   "F1",    "F5",        "F10",    "F12"})
            keys.push_back(*keystrokeNamed(name));
        for (int c = 33; c < 127; ++c)
            keys.push_back(keystroke(0, uint8_t(c)));
        for (char c : std::string("FfBb[]"))
            for (int i = 0; i < 8; ++i)
                keys.push_back(keystroke(0, uint8_t(c))); // the controls, often
    }
    uint64_t beforeKeyPoll(uint64_t poll) override {
        keyboard->press(keys[random() % keys.size()]);
        if (poll >= samples / 2 && halfway == 0) halfway = peakKilobytes();
        return poll + 1 + random() % 600;
    }
    long halfway = 0;

private:
    std::mt19937_64 random;
    uint64_t samples;
    std::vector<Keystroke> keys;
};

TEST(Soak, RandomKeysAtEveryRangeForMillionsOfSamples) {
    const uint64_t samples = samplesPerRange();
    uint64_t stream = 1;
    for (const char* range : {"+0", "-1", "-2", "+1", "+2"}) {
        TestMachine test(std::string(" P:544 DMA1/R") + range);
        std::mt19937 noise{unsigned(stream)};
        RandomKeys keys(stream++, samples);
        keys.values.resize(4093);
        for (uint8_t& value : keys.values)
            value = uint8_t(noise());
        keys.keyboard = &test.machine.keyboard;
        test.machine.setHost(keys);
        EXPECT_TRUE(runWholeModule(test, samples).halted) << "range " << range; // still running
        EXPECT_EQ(keys.out, "\n") << "range " << range;                         // no error report
        EXPECT_EQ(test.machine.video.mode().number, graphicsMode640x200);
        EXPECT_EQ(test.pixel(600, 45), 1); // the housing
        EXPECT_EQ(test.pixel(520, 55), 0); // the slot, above the paper
        EXPECT_LE(peakKilobytes() - keys.halfway, 1024) << "memory grew in the second half";
    }
}

} // namespace
