/*
 * Checks the decisions of the live loop as tables of inputs and expected results. actionFor turns
 * a host state, an event and two flags (viewer shown, prompt open) into one action; promptKey
 * turns the prompt's text and a keystroke into the next step; nextLiveStep turns the times at hand
 * into what to do now and how long to wait. Nothing is carried from row to row, so their order
 * doesn't matter. A failing row doesn't stop the rest, and its message gives the state or the case
 * index.
 */
#include "host/LiveRules.h"

#include <gtest/gtest.h>
#include <vector>

namespace {

TEST(LiveRules, EveryEventWorksInEveryState) {
    const FrontEndEvent key = FrontEndEvent::pcKey(keystroke(0, 'F'));
    // These requests give the same action in each of the four states, so they fit one table.
    // TogglePause depends on the state and is checked apart, below.
    const std::vector<std::pair<HostRequest, EventAction>> requests{
        {HostRequest::Quit, EventAction::Quit},
        {HostRequest::Screenshot, EventAction::Screenshot},
        {HostRequest::RateDown, EventAction::RateDown},
        {HostRequest::RateUp, EventAction::RateUp},
        {HostRequest::FullScreen, EventAction::FullScreen},
        {HostRequest::DisplayLost, EventAction::DisplayLost},
        {HostRequest::WindowDestroyed, EventAction::WindowDestroyed},
    };
    // The states are listed by hand: a state added to HostState is not tried until it is added
    // here and in the test below.
    for (HostState state : {HostState::Running, HostState::Paused, HostState::WaitingForKey,
                            HostState::ProgramPause}) {
        EXPECT_EQ(actionFor(state, key), EventAction::PressKey) << int(state);
        for (const auto& [request, action] : requests)
            EXPECT_EQ(actionFor(state, FrontEndEvent::hostRequest(request)), action)
                << int(state) << " " << int(request);
        // From Paused the toggle resumes. From the other three it pauses, also while the program
        // itself is waiting for a key or in its own pause.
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
    // Showing the viewer changes the first three rows: a key moves from the PC to the viewer, and
    // the wheel and drags, ignored without it, get a use. The requests give the same action both
    // ways, so quitting and changing the rate work over the viewer too.
    const std::vector<Case> cases{
        {key, EventAction::ViewerKey, EventAction::PressKey},
        {FrontEndEvent::wheel(2), EventAction::ViewerWheel, EventAction::Ignore},
        {FrontEndEvent::drag(-7), EventAction::ViewerDrag, EventAction::Ignore},
        {FrontEndEvent::hostRequest(HostRequest::RollViewer), EventAction::ToggleViewer,
         EventAction::ToggleViewer},
        {FrontEndEvent::hostRequest(HostRequest::Mark), EventAction::Mark, EventAction::Mark},
        {FrontEndEvent::hostRequest(HostRequest::RateUp), EventAction::RateUp, EventAction::RateUp},
        {FrontEndEvent::hostRequest(HostRequest::Quit), EventAction::Quit, EventAction::Quit},
        {FrontEndEvent::hostRequest(HostRequest::DisplayLost), EventAction::DisplayLost,
         EventAction::DisplayLost},
    };
    for (HostState state :
         {HostState::Running, HostState::Paused, HostState::WaitingForKey, HostState::ProgramPause})
        for (size_t i = 0; i < cases.size(); ++i) {
            EXPECT_EQ(actionFor(state, cases[i].event, true), cases[i].shown)
                << int(state) << " case " << i;
            EXPECT_EQ(actionFor(state, cases[i].event, false), cases[i].hidden)
                << int(state) << " case " << i;
        }
}

TEST(LiveRules, ThePromptOfAMarksTextTakesEveryKeyFromThePCAndTheViewer) {
    const FrontEndEvent key = FrontEndEvent::pcKey(keystroke(0, 'F'));
    struct Case {
        FrontEndEvent event;
        bool viewing;
        EventAction action;
    };
    // The prompt goes before the viewer for keys, Esc included, but leaves it the wheel. A Mark
    // request, taken in the test above, is ignored while the prompt is open, and Quit still works.
    const std::vector<Case> cases{
        {key, false, EventAction::PromptKey},
        {key, true, EventAction::PromptKey},
        {FrontEndEvent::pcKey(keystroke(0x01, 27)), true, EventAction::PromptKey}, // Esc
        {FrontEndEvent::hostRequest(HostRequest::Mark), false, EventAction::Ignore},
        {FrontEndEvent::markGiven("pump"), false, EventAction::MarkGiven},
        {FrontEndEvent::hostRequest(HostRequest::Quit), false, EventAction::Quit},
        {FrontEndEvent::hostRequest(HostRequest::RollViewer), true, EventAction::ToggleViewer},
        {FrontEndEvent::wheel(1), true, EventAction::ViewerWheel},
    };
    for (size_t i = 0; i < cases.size(); ++i)
        EXPECT_EQ(actionFor(HostState::Running, cases[i].event, cases[i].viewing, true),
                  cases[i].action)
            << "case " << i;
    // A mark that arrives with its text is taken with both flags left at their defaults too, so it
    // doesn't depend on an open prompt.
    EXPECT_EQ(actionFor(HostState::Running, FrontEndEvent::markGiven("x")), EventAction::MarkGiven);
}

TEST(LiveRules, KeysAtThePromptTypeKeepAndDrop) {
    using Outcome = PromptStep::Outcome;
    const std::string full(60, 'x');
    struct Case {
        std::string text;
        Keystroke key;
        PromptStep step;
    };
    // The keystroke's second argument is the character, and it decides what is typed. The arrow's
    // is 0 and the control character's is 13 - 12 = 1, so both leave the text alone and the prompt
    // open. Backspace on an empty text is no error, and a key too many is left off while the
    // outcome stays Typing.
    const std::vector<Case> cases{
        {"valve", keystroke(0x39, ' '), {Outcome::Typing, "valve "}},
        {"valve ", keystroke(0x18, 'O'), {Outcome::Typing, "valve O"}},
        {"ab", keystroke(0x0E, 8), {Outcome::Typing, "a"}}, // Backspace
        {"", keystroke(0x0E, 8), {Outcome::Typing, ""}},
        {"ab", keystroke(0x1C, 13), {Outcome::Keep, "ab"}},        // Enter
        {"ab", keystroke(0x01, 27), {Outcome::Drop, "ab"}},        // Esc
        {"ab", keystroke(0x4B, 0), {Outcome::Typing, "ab"}},       // an arrow: nothing
        {"ab", keystroke(0x32, 13 - 12), {Outcome::Typing, "ab"}}, // a control character
        {full, keystroke(0x2D, 'y'), {Outcome::Typing, full}},     // no more than a mark holds
    };
    // The whole step is compared, so Drop has to hand back the text unchanged as well.
    for (size_t i = 0; i < cases.size(); ++i)
        EXPECT_EQ(promptKey(cases[i].text, cases[i].key), cases[i].step) << "case " << i;
}

TEST(LiveRules, FramesOnlyWhenChangedAndWaitsUntilTheFirstThingDue) {
    struct Case {
        LiveTimes times;
        LiveStep step;
    };
    // The times read: now, when the next sample, frame and taking of events are due, whether the
    // screen changed, and whether the run is paused. The step reads takeEvents, present, run,
    // wait. In the fifth row the sample is 0.02 away and a changed frame 0.01, so the wait is
    // 0.01. In the first paused row a sample is due at once, but it doesn't shorten the wait, as
    // nothing will run it.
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
        // The wait is a difference of doubles, and 10.02 - 10 is not exactly 0.02, so it needs a
        // tolerance; that is why the fields are compared one by one.
        EXPECT_NEAR(step.wait, expected.wait, 1e-9) << "case " << i;
    }
}

} // namespace
