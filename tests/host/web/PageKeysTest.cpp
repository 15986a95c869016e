#include "host/web/PageKeys.h"

#include "support/FrontEndEvents.h"

#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <vector>

namespace {

struct Case {
    PageKey key;
    std::optional<FrontEndEvent> meaning; // nothing: the key means nothing, the browser has it
};

TEST(PageKeys, MeanWhatTheWindowsKeysMean) {
    const std::vector<Case> cases{
        // Characters as the layout types them.
        {{"KeyF", "f"}, typedKey('f')},
        {{"KeyF", "F"}, typedKey('F')},
        {{"BracketRight", "]"}, typedKey(']')},
        {{"Digit9", "]", false, false, true}, typedKey(']')}, // AltGr+9 on a German layout
        {{"KeyQ", "@", true, true, true}, typedKey('@')},     // AltGr reported with Ctrl and Alt
        {{"Space", " "}, typedKey(' ')},
        {{"Digit1", "&"}, typedKey('&')}, // French layout
        // Named keys, Ctrl- and Alt-letters, function and cursor keys.
        {{"Escape", "Escape"}, namedKey("ESC")},
        {{"Enter", "Enter"}, namedKey("ENTER")},
        {{"NumpadEnter", "Enter"}, namedKey("ENTER")},
        {{"Tab", "Tab"}, namedKey("TAB")},
        {{"Backspace", "Backspace"}, namedKey("BACKSPACE")},
        {{"KeyC", "c", true}, namedKey("CTRL-C")},
        {{"KeyQ", "a", true}, FrontEndEvent::pcKey(keystroke(0x1E, 1))}, // Ctrl-A, French layout
        {{"KeyA", "a", false, true}, FrontEndEvent::pcKey(keystroke(0x1E, 0))},
        {{"KeyA", "\xC3\xA5", false, true},
         FrontEndEvent::pcKey(keystroke(0x1E, 0))}, // Alt types å
        {{"Digit1", "1", false, true}, FrontEndEvent::pcKey(keystroke(0x78, 0))},
        {{"F5", "F5"}, namedKey("F5")},
        {{"F12", "F12"}, namedKey("F12")},
        {{"ArrowUp", "ArrowUp"}, namedKey("UP")},
        {{"PageDown", "PageDown"}, namedKey("PGDN")},
        {{"Delete", "Delete"}, namedKey("DEL")},
        {{"Pause", "Pause", true}, FrontEndEvent::pcKey(ctrlBreakKeystroke)},
        // The window's hotkeys.
        {{"F5", "F5", true}, hostAsks(HostRequest::Screenshot)},
        {{"Enter", "Enter", false, true}, hostAsks(HostRequest::FullScreen)},
        {{"F11", "F11", true}, hostAsks(HostRequest::RateDown)},
        {{"F12", "F12", true}, hostAsks(HostRequest::RateUp)},
        {{"Pause", "Pause"}, hostAsks(HostRequest::TogglePause)},
        {{"KeyM", "m", true}, hostAsks(HostRequest::Mark)},
        {{"KeyR", "r", true}, hostAsks(HostRequest::RollViewer)},
        {{"KeyR", "R", true}, hostAsks(HostRequest::RollViewer)}, // with Shift, or Caps Lock
        {{"Semicolon", "m", true}, hostAsks(HostRequest::Mark)},  // Ctrl+M on a French layout
        {{"KeyR", "r", true, true}, FrontEndEvent::pcKey(keystroke(0x13, 0))}, // Ctrl+Alt+R
        // Held down, the other hotkeys and the keys repeat as the window's do.
        {{"F12", "F12", true, false, false, true}, hostAsks(HostRequest::RateUp)},
        {{"ArrowLeft", "ArrowLeft", false, false, false, true}, namedKey("LEFT")},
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
