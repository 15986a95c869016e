/*
 * Checks how the web page supplies the recorder with 8-bit samples. A decoded recording is looked
 * up by time, a live level is read from a float slot that the page writes, and both fall back to
 * 128, the zero level, when they have no usable value. Which source a run uses follows from the
 * input setting, whether a microphone opened, and the reason given if it did not.
 */
#include "host/web/PageInputs.h"

#include <cmath>
#include <gtest/gtest.h>

namespace {

TEST(DecodedAudioInput, PlaysEachFrameForItsTimeThenTheZeroLevel) {
    // Three frames at 3 a second: time 0.33 gives 0.99 and stays in frame 0, while time 1.0 gives
    // index 3, one past the last frame.
    DecodedAudioInput input({10, 20, 30}, 3);
    EXPECT_EQ(input.convert(0), 10);
    EXPECT_EQ(input.convert(0.33), 10);
    EXPECT_EQ(input.convert(1.0 / 3), 20); // n / rate lands on frame n
    EXPECT_EQ(input.convert(2.0 / 3), 30);
    EXPECT_EQ(input.convert(1.0), 128); // after the end
    EXPECT_EQ(input.convert(1e12), 128);
    EXPECT_EQ(input.convert(-0.5), 128);
    EXPECT_EQ(input.convert(std::nan("")), 128);
    DecodedAudioInput empty({}, 48000);
    EXPECT_EQ(empty.convert(0), 128);
}

TEST(HeardLevel, TakesTheLevelThePageWroteLast) {
    HeardLevel input;
    EXPECT_EQ(input.convert(0), 128); // nothing heard yet: silence
    const std::vector<std::pair<float, uint8_t>> levels{
        {1.0f, 255}, {-1.0f, 1}, {0.5f, 192}, {4.0f, 255}, {-4.0f, 0}, {NAN, 128}, {INFINITY, 128}};
    // The finite cases fit 128 + 127 * level, rounded and held to 0..255: 0.5 gives 191.5 and so
    // 192, -1 gives 1, and -4 is cut off at 0.
    for (const auto& [level, byte] : levels) {
        *input.slot() = level;
        EXPECT_EQ(input.convert(0), byte) << level;
    }
}

TEST(PageInputChoice, AutoFallsBackToTheTestSignalAndCaptureFails) {
    std::string error;
    const InputSetting automatic = *parseInputSetting("auto", error);
    const InputSetting capture = *parseInputSetting("capture", error);
    const InputSetting square = *parseInputSetting("square:2", error);

    const PageInputChoice heard = choosePageInput(automatic, true, "");
    EXPECT_TRUE(heard.microphone);
    EXPECT_EQ(heard.line, "input: the microphone");
    EXPECT_TRUE(choosePageInput(capture, true, "").microphone);

    // Under auto a refused microphone is no error: the reason goes into the status line only, and
    // error stays empty.
    const PageInputChoice fallback = choosePageInput(automatic, false, "not allowed");
    EXPECT_FALSE(fallback.microphone);
    EXPECT_TRUE(fallback.error.empty());
    EXPECT_EQ(fallback.generator.kind, InputKind::Sine);
    EXPECT_EQ(fallback.generator.number, 1);
    EXPECT_EQ(fallback.line, "input: no microphone (not allowed); charting the test signal sine:1");

    const PageInputChoice failed = choosePageInput(capture, false, "not allowed");
    EXPECT_EQ(failed.error, "cannot open the microphone: not allowed");

    const PageInputChoice signal = choosePageInput(square, false, "");
    EXPECT_FALSE(signal.microphone);
    EXPECT_EQ(signal.generator.kind, InputKind::Square);
    EXPECT_EQ(signal.line, "input: square:2");
}

} // namespace
