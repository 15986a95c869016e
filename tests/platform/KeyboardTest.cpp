/*
 * Checks the keyboard's type-ahead buffer: its limit of fifteen keys, the text each poll returns,
 * and the sample each poll adds to the clock.
 */
#include "platform/Keyboard.h"

#include <gtest/gtest.h>

namespace {

TEST(Keyboard, BufferHoldsFifteenAndPollsReturnKeyText) {
    MachineHost nobody;
    HostLink link{&nobody};
    EmulatedClock clock;
    Keyboard keyboard(link, clock);
    for (int i = 0; i < 15; ++i)
        EXPECT_TRUE(keyboard.press(keystroke(0x1E, uint8_t('a' + i))));
    EXPECT_FALSE(keyboard.press(keystroke(0x01, 27))); // dropped
    EXPECT_EQ(keyboard.pollKey(), (KeyText{1, 'a', 0}));
    keyboard.discardTypeAhead();
    EXPECT_EQ(keyboard.pollKey(), KeyText{});
    keyboard.press(keystroke(0x48, 0));
    keyboard.press(keystroke(0x48, 0xE0));
    keyboard.press(ctrlBreakKeystroke);
    keyboard.press(keystroke(0x2E, 3));
    EXPECT_EQ(keyboard.pollKey(), (KeyText{2, 0, 0x48}));
    EXPECT_EQ(keyboard.pollKey(), (KeyText{2, 0, 0x48}));
    // Ctrl-Break reads as an empty KeyText though it held a place in the buffer, so an empty
    // answer does not mean that no key is left.
    EXPECT_EQ(keyboard.pollKey(), KeyText{});
    EXPECT_EQ(keyboard.pollKey(), (KeyText{1, 3, 0}));
    EXPECT_EQ(clock.samples(), 6u); // passes without a card count as samples
}

} // namespace
