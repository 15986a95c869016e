/*
 * Checks how key presses and typed text on the host become front-end events: a keystroke for the
 * PC, a request to the host itself, or nothing. Special keys and Ctrl or Alt combinations go
 * through translateKey and printable characters through textKeystrokes, so one typed letter does
 * not arrive twice. repeatsWhenHeld then judges the translated event, not the key, to tell whether
 * holding it down counts again.
 */
#include "host/frontend/KeyTranslation.h"

#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <vector>

namespace {

// Builds an expected keystroke; a character of 0 stands for keys that have only a scan code, such
// as the arrows. The optional lets it share a table column with std::nullopt.
std::optional<FrontEndEvent> pc(uint8_t scan, uint8_t character) {
    return FrontEndEvent::pcKey(keystroke(scan, character));
}
std::optional<FrontEndEvent> asks(HostRequest request) {
    return FrontEndEvent::hostRequest(request);
}

TEST(KeyTranslation, KeysToKeystrokesHotkeysOrNothing) {
    struct Case {
        // Written as key, character, Ctrl, Alt, AltGr; what a row leaves out at the end is not
        // held.
        KeyPress press;
        std::optional<FrontEndEvent> meaning;
    };
    // The rows also fix which modifier wins. AltGr beats Ctrl, so Ctrl+AltGr+R is left to text
    // input, and Alt beats Ctrl, so Ctrl+Alt+M reaches the PC instead of setting a mark. A letter
    // with Ctrl keeps its scan code and takes its place in the alphabet as its character: c gives
    // 3, n gives 14.
    const std::vector<Case> cases{
        // Printable characters come as text: the key alone means nothing.
        {{HostKey::Letter, 'f'}, std::nullopt},
        {{HostKey::Digit, '5'}, std::nullopt},
        {{HostKey::Escape}, pc(0x01, 27)},
        {{HostKey::Enter}, pc(0x1C, 13)},
        {{HostKey::KeypadEnter}, pc(0x1C, 13)},
        {{HostKey::Backspace}, pc(0x0E, 8)},
        {{HostKey::Tab}, pc(0x0F, 9)},
        {{HostKey::Up}, pc(0x48, 0)},
        {{HostKey::PageDown}, pc(0x51, 0)},
        {{HostKey::F1}, pc(0x3B, 0)},
        {{HostKey::F12}, pc(0x86, 0)},
        {{HostKey::Letter, 'c', true}, pc(0x2E, 3)},               // Ctrl-C is the character 3
        {{HostKey::Letter, 'a', true}, pc(0x1E, 1)},               // Ctrl-A
        {{HostKey::Letter, 'b', false, true}, pc(0x30, 0)},        // Alt-B: scan code only
        {{HostKey::Letter, 'q', true, false, true}, std::nullopt}, // AltGr types text
        {{HostKey::Digit, '1', false, true}, pc(0x78, 0)},
        {{HostKey::Digit, '0', false, true}, pc(0x81, 0)},
        {{HostKey::Pause, 0, true}, pc(0, 0)}, // Ctrl-Break
        {{HostKey::Other}, std::nullopt},
        // The host's hotkeys, which the module never sees.
        {{HostKey::Enter, 0, false, true}, asks(HostRequest::FullScreen)},
        {{HostKey::F5, 0, true}, asks(HostRequest::Screenshot)},
        {{HostKey::F11, 0, true}, asks(HostRequest::RateDown)},
        {{HostKey::F12, 0, true}, asks(HostRequest::RateUp)},
        {{HostKey::Pause}, asks(HostRequest::TogglePause)},
        {{HostKey::F5}, pc(0x3F, 0)}, // without Ctrl, F5 is the PC's
        {{HostKey::Letter, 'm', true}, asks(HostRequest::Mark)},
        {{HostKey::Letter, 'r', true}, asks(HostRequest::RollViewer)},
        {{HostKey::Letter, 'm', true, true}, pc(0x32, 0)},         // Ctrl+Alt+M: Alt+M
        {{HostKey::Letter, 'r', true, false, true}, std::nullopt}, // AltGr types text
        {{HostKey::Letter, 'n', true}, pc(0x31, 14)},              // Ctrl+N still the PC's
    };
    for (size_t i = 0; i < cases.size(); ++i)
        EXPECT_EQ(translateKey(cases[i].press), cases[i].meaning) << "case " << i;
}

TEST(KeyTranslation, TextGivesPrintableCharactersOnly) {
    std::vector<FrontEndEvent> events;
    // The byte 7F is the delete character, and C3 A4 is one accented letter in UTF-8. All three
    // bytes are dropped, and the tilde after them must still come through.
    textKeystrokes("]a\x7f\xc3\xa4~", events);
    // The scan code is 0 because text does not tell which key produced it.
    const std::vector<FrontEndEvent> expected{FrontEndEvent::pcKey(keystroke(0, ']')),
                                              FrontEndEvent::pcKey(keystroke(0, 'a')),
                                              FrontEndEvent::pcKey(keystroke(0, '~'))};
    EXPECT_EQ(events, expected);
}

TEST(KeyTranslation, HeldKeysRepeatButAMarkAndTheViewerSwitchComeOnce) {
    struct Case {
        KeyPress press;
        bool repeats;
    };
    // The exception is narrow: full screen, screenshot, pause and rate changes are host requests
    // too, yet they repeat like the PC's own keys.
    const std::vector<Case> cases{
        {{HostKey::Letter, 'm', true}, false}, // Ctrl+M: one mark however long it is held
        {{HostKey::Letter, 'r', true}, false}, // Ctrl+R: the viewer switches once
        {{HostKey::Up}, true},
        {{HostKey::Escape}, true},
        {{HostKey::Letter, 'c', true}, true}, // Ctrl-C
        {{HostKey::Pause, 0, true}, true},    // Ctrl-Break
        {{HostKey::F12, 0, true}, true},      // the rate doubles at every repeat
        {{HostKey::F5, 0, true}, true},
        {{HostKey::Pause}, true},
        {{HostKey::Enter, 0, false, true}, true},
    };
    for (size_t i = 0; i < cases.size(); ++i) {
        const auto meaning = translateKey(cases[i].press);
        // Has to stop the test here, since the next line dereferences the optional.
        ASSERT_TRUE(meaning) << "case " << i;
        EXPECT_EQ(repeatsWhenHeld(*meaning), cases[i].repeats) << "case " << i;
    }
}

} // namespace
