/*
 * Checks the way from a host's input to the live loop's action. Key presses and typed text first
 * become FrontEndEvents, either keystrokes for the module or requests to the host; actionFor then
 * picks an action from the event, the host's state and whether the viewer is shown. The last table
 * covers nextLiveStep, which decides from times and flags whether to take events, draw, run or
 * wait. Inputs are plain values, so no window or clock is needed.
 */
#include "host/LiveRules.h"
#include "host/frontend/KeyTranslation.h"

#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <vector>

namespace {

// Optional, like the result of translateKey, so that a table row can hold either an event or
// std::nullopt.
std::optional<FrontEndEvent> pc(uint8_t scan, uint8_t character) {
    return FrontEndEvent::pcKey(keystroke(scan, character));
}
std::optional<FrontEndEvent> asks(HostRequest request) {
    return FrontEndEvent::hostRequest(request);
}

TEST(KeyTranslation, KeysToKeystrokesHotkeysOrNothing) {
    struct Case {
        KeyPress press;
        std::optional<FrontEndEvent> meaning;
    };
    // A press reads key, character, Ctrl, Alt, AltGr; flags left out mean not held. With Ctrl a
    // letter becomes its place in the alphabet: 'c' gives 3, 'n' gives 14. With Alt it keeps its
    // scan code with character 0, and Alt wins when both are held. The AltGr rows set Ctrl too and
    // must still give nothing, or the text they type would also arrive as a control key.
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

// Of the six bytes three are dropped: DEL (0x7F) and the pair C3 A4, which is one letter in UTF-8.
// Text carries no scan code, hence the 0 in each keystroke.
TEST(KeyTranslation, TextGivesPrintableCharactersOnly) {
    std::vector<FrontEndEvent> events;
    textKeystrokes("]a\x7f\xc3\xa4~", events);
    const std::vector<FrontEndEvent> expected{FrontEndEvent::pcKey(keystroke(0, ']')),
                                              FrontEndEvent::pcKey(keystroke(0, 'a')),
                                              FrontEndEvent::pcKey(keystroke(0, '~'))};
    EXPECT_EQ(events, expected);
}

TEST(LiveRules, EveryEventWorksInEveryState) {
    const FrontEndEvent key = FrontEndEvent::pcKey(keystroke(0, 'F'));
    // These requests give the same action in all four states. TogglePause does not, so it is
    // checked apart.
    const std::vector<std::pair<HostRequest, EventAction>> requests{
        {HostRequest::Quit, EventAction::Quit},
        {HostRequest::Screenshot, EventAction::Screenshot},
        {HostRequest::RateDown, EventAction::RateDown},
        {HostRequest::RateUp, EventAction::RateUp},
        {HostRequest::FullScreen, EventAction::FullScreen},
    };
    for (HostState state : {HostState::Running, HostState::Paused, HostState::WaitingForKey,
                            HostState::ProgramPause}) {
        EXPECT_EQ(actionFor(state, key), EventAction::PressKey) << int(state);
        for (const auto& [request, action] : requests)
            EXPECT_EQ(actionFor(state, FrontEndEvent::hostRequest(request)), action)
                << int(state) << " " << int(request);
        // ProgramPause is not the host's own pause: there, as while waiting for a key, the toggle
        // gives Pause, and only Paused gives Resume.
        EXPECT_EQ(actionFor(state, FrontEndEvent::hostRequest(HostRequest::TogglePause)),
                  state == HostState::Paused ? EventAction::Resume : EventAction::Pause)
            << int(state);
    }
}

TEST(LiveRules, TheViewerTakesKeysWheelAndDragsAndNeverPassesThemOn) {
    const FrontEndEvent key = FrontEndEvent::pcKey(keystroke(0, 'F'));
    struct Case {
        FrontEndEvent event;
        EventAction shown, hidden; // with the viewer shown, and without
    };
    // The viewer takes over plain input only; host requests give the same action with it shown or
    // hidden. Without it, wheel and drag are ignored rather than turned into keys.
    const std::vector<Case> cases{
        {key, EventAction::ViewerKey, EventAction::PressKey},
        {FrontEndEvent::wheel(2), EventAction::ViewerWheel, EventAction::Ignore},
        {FrontEndEvent::drag(-7), EventAction::ViewerDrag, EventAction::Ignore},
        {FrontEndEvent::hostRequest(HostRequest::RollViewer), EventAction::ToggleViewer,
         EventAction::ToggleViewer},
        {FrontEndEvent::hostRequest(HostRequest::Mark), EventAction::Mark, EventAction::Mark},
        {FrontEndEvent::hostRequest(HostRequest::RateUp), EventAction::RateUp, EventAction::RateUp},
        {FrontEndEvent::hostRequest(HostRequest::Quit), EventAction::Quit, EventAction::Quit},
    };
    for (HostState state :
         {HostState::Running, HostState::Paused, HostState::WaitingForKey, HostState::ProgramPause})
        for (size_t i = 0; i < cases.size(); ++i) {
            // The third argument says whether the viewer is shown. The host's state must make no
            // difference to who gets the input.
            EXPECT_EQ(actionFor(state, cases[i].event, true), cases[i].shown)
                << int(state) << " case " << i;
            EXPECT_EQ(actionFor(state, cases[i].event, false), cases[i].hidden)
                << int(state) << " case " << i;
        }
}

TEST(LiveRules, FramesOnlyWhenChangedAndWaitsUntilTheFirstThingDue) {
    struct Case {
        LiveTimes times;
        LiveStep step;
    };
    // Times read: now, next sample due, next frame due, next taking of events due, screen changed,
    // paused. Steps read: take events, present, run, wait. The wait ends at the nearest thing that
    // counts: in the fifth row the sample is 0.02 away but the changed screen's frame only 0.01,
    // so it is 0.01. In the last row the sample is already due, yet a paused run does not count
    // it.
    const std::vector<Case> cases{
        // Unpaced and due: run on, and take what is due.
        {{10, 10, 9, 9, true, false}, {true, true, true, 0}},
        {{10, 10, 11, 11, true, false}, {false, false, true, 0}},
        // Unchanged: no frame, however long since the last.
        {{10, 10, 0, 11, false, false}, {false, false, true, 0}},
        // A sample due later: wait for it, or for the frame due first.
        {{10, 10.02, 11, 11, false, false}, {false, false, false, 0.02}},
        {{10, 10.02, 10.01, 11, true, false}, {false, false, false, 0.01}},
        // Never longer than the longest wait, so that a stop signal is seen.
        {{10, 15, 20, 20, false, false}, {false, false, false, longestLiveWait}},
        // Paused: events always, no running, frames still as the screen changes.
        {{10, 10, 9, 11, true, true}, {true, true, false, longestLiveWait}},
        {{10, 10, 10.01, 11, true, true}, {true, false, false, 0.01}},
    };
    for (size_t i = 0; i < cases.size(); ++i) {
        const LiveStep step = nextLiveStep(cases[i].times);
        const LiveStep& expected = cases[i].step;
        EXPECT_EQ(step.takeEvents, expected.takeEvents) << "case " << i;
        EXPECT_EQ(step.present, expected.present) << "case " << i;
        EXPECT_EQ(step.run, expected.run) << "case " << i;
        // A tolerance, because 10.02 - 10 is not exactly 0.02 in binary floating point.
        EXPECT_NEAR(step.wait, expected.wait, 1e-9) << "case " << i;
    }
}

} // namespace
