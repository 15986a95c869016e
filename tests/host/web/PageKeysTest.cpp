#include "host/web/PageKeys.h"

#include "host/options/KeyScript.h"

#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <vector>

namespace {

struct Case {
    PageKey key;
    std::optional<FrontEndEvent> meaning; // nothing: the key means nothing, the browser has it
};

FrontEndEvent key(const char* name) {
    return FrontEndEvent::pcKey(*keystrokeNamed(name));
}
FrontEndEvent typed(char c) {
    return FrontEndEvent::pcKey(keystroke(0, uint8_t(c)));
}
FrontEndEvent asks(HostRequest request) {
    return FrontEndEvent::hostRequest(request);
}

TEST(PageKeys, MeanWhatTheWindowsKeysMean) {
    const std::vector<Case> cases{
        // Characters as the layout types them.
        {{"KeyF", "f"}, typed('f')},
        {{"KeyF", "F"}, typed('F')},
        {{"BracketRight", "]"}, typed(']')},
        {{"Digit9", "]", false, false, true}, typed(']')}, // AltGr+9 on a German layout
        {{"KeyQ", "@", true, true, true}, typed('@')},     // AltGr reported with Ctrl and Alt
        {{"Space", " "}, typed(' ')},
        {{"Digit1", "&"}, typed('&')}, // French layout
        // Named keys, Ctrl- and Alt-letters, function and cursor keys.
        {{"Escape", "Escape"}, key("ESC")},
        {{"Enter", "Enter"}, key("ENTER")},
        {{"NumpadEnter", "Enter"}, key("ENTER")},
        {{"Tab", "Tab"}, key("TAB")},
        {{"Backspace", "Backspace"}, key("BACKSPACE")},
        {{"KeyC", "c", true}, key("CTRL-C")},
        {{"KeyQ", "a", true}, FrontEndEvent::pcKey(keystroke(0x1E, 1))}, // Ctrl-A, French layout
        {{"KeyA", "a", false, true}, FrontEndEvent::pcKey(keystroke(0x1E, 0))},
        {{"KeyA", "\xC3\xA5", false, true},
         FrontEndEvent::pcKey(keystroke(0x1E, 0))}, // Alt types å
        {{"Digit1", "1", false, true}, FrontEndEvent::pcKey(keystroke(0x78, 0))},
        {{"F5", "F5"}, key("F5")},
        {{"F12", "F12"}, key("F12")},
        {{"ArrowUp", "ArrowUp"}, key("UP")},
        {{"PageDown", "PageDown"}, key("PGDN")},
        {{"Delete", "Delete"}, key("DEL")},
        {{"Pause", "Pause", true}, FrontEndEvent::pcKey(ctrlBreakKeystroke)},
        // The window's hotkeys.
        {{"F5", "F5", true}, asks(HostRequest::Screenshot)},
        {{"Enter", "Enter", false, true}, asks(HostRequest::FullScreen)},
        {{"F11", "F11", true}, asks(HostRequest::RateDown)},
        {{"F12", "F12", true}, asks(HostRequest::RateUp)},
        {{"Pause", "Pause"}, asks(HostRequest::TogglePause)},
        {{"KeyM", "m", true}, asks(HostRequest::Mark)},
        {{"KeyR", "r", true}, asks(HostRequest::RollViewer)},
        {{"KeyR", "R", true}, asks(HostRequest::RollViewer)}, // with Shift, or Caps Lock
        {{"Semicolon", "m", true}, asks(HostRequest::Mark)},  // Ctrl+M on a French layout
        {{"KeyR", "r", true, true}, FrontEndEvent::pcKey(keystroke(0x13, 0))}, // Ctrl+Alt+R
        // Held down, the other hotkeys and the keys repeat as the window's do.
        {{"F12", "F12", true, false, false, true}, asks(HostRequest::RateUp)},
        {{"ArrowLeft", "ArrowLeft", false, false, false, true}, key("LEFT")},
        // Nothing for the run: left to the browser.
        {{"ShiftLeft", "Shift"}, {}},
        {{"KeyE", "\xC3\xA9"}, {}}, // é: no such character on the PC's keyboard here
        {{"BracketRight", "]", true}, {}},
        {{"Quote", "Dead"}, {}},
        {{"", "Unidentified"}, {}},
    };
    for (const Case& c : cases) {
        std::vector<FrontEndEvent> events;
        const bool meant = pageKeyEvents(c.key, events);
        const std::string name = std::string(c.key.code) + " '" + std::string(c.key.key) + "'";
        EXPECT_EQ(meant, c.meaning.has_value()) << name;
        if (c.meaning) {
            ASSERT_EQ(events.size(), 1u) << name;
            EXPECT_EQ(events[0], *c.meaning) << name;
        } else {
            EXPECT_TRUE(events.empty()) << name;
        }
    }
}

// Holding Ctrl+M makes one mark and Ctrl+R switches the viewer once, as in the window; the
// browser gets neither the first press nor the repeats (Ctrl+R would reload the page).
TEST(PageKeys, HeldMarkAndViewerKeysActOnce) {
    for (const char* letter : {"m", "r"}) {
        const std::string code = std::string("Key") + char(letter[0] - 'a' + 'A');
        std::vector<FrontEndEvent> events;
        EXPECT_TRUE(pageKeyEvents({code, letter, true}, events));
        for (int repeat = 0; repeat < 3; ++repeat)
            EXPECT_TRUE(pageKeyEvents({code, letter, true, false, false, true}, events)) << letter;
        EXPECT_EQ(events.size(), 1u) << letter;
    }
}

} // namespace
