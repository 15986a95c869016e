/*
 * Makes the live loop's decisions from the arguments alone, keeping nothing between calls, so the
 * caller holds the prompt's text, the pause and the due times. actionFor maps an event to an
 * action, nextLiveStep maps times to what is due, and promptKey gives the text and outcome after
 * one key.
 */
#include "host/LiveRules.h"

#include "host/options/MarkScript.h"

#include <algorithm>

EventAction actionFor(HostState state, const FrontEndEvent& event, bool viewing, bool prompting) {
    // Tested before the viewer, so with both open the keys go to the prompt.
    if (prompting && event.kind == FrontEndEvent::Kind::Key) return EventAction::PromptKey;
    // A second Mark request would open the prompt again with empty text and lose what was typed.
    if (prompting && event.kind == FrontEndEvent::Kind::Request &&
        event.request == HostRequest::Mark)
        return EventAction::Ignore;
    switch (event.kind) {
    case FrontEndEvent::Kind::Key: return viewing ? EventAction::ViewerKey : EventAction::PressKey;
    case FrontEndEvent::Kind::Wheel:
        return viewing ? EventAction::ViewerWheel : EventAction::Ignore;
    case FrontEndEvent::Kind::Drag: return viewing ? EventAction::ViewerDrag : EventAction::Ignore;
    case FrontEndEvent::Kind::Request: break;
    }
    switch (event.request) {
    case HostRequest::Quit: return EventAction::Quit;
    case HostRequest::Screenshot: return EventAction::Screenshot;
    case HostRequest::RateDown: return EventAction::RateDown;
    case HostRequest::RateUp: return EventAction::RateUp;
    case HostRequest::FullScreen: return EventAction::FullScreen;
    case HostRequest::Mark: return EventAction::Mark;
    case HostRequest::MarkGiven: return EventAction::MarkGiven;
    case HostRequest::RollViewer: return EventAction::ToggleViewer;
    case HostRequest::DisplayLost: return EventAction::DisplayLost;
    case HostRequest::WindowDestroyed: return EventAction::WindowDestroyed;
    case HostRequest::TogglePause:
        return state == HostState::Paused ? EventAction::Resume : EventAction::Pause;
    }
    return EventAction::Ignore;
}

LiveStep nextLiveStep(const LiveTimes& t) {
    LiveStep step;
    step.takeEvents = t.paused || t.now >= t.eventsDue;
    step.present = t.screenChanged && t.now >= t.frameDue;
    step.run = !t.paused && t.now >= t.sampleDue;
    if (step.run) return step;
    // The nearest of the limits wins: with a sample due in 30 ms and a changed screen whose frame
    // is due in 10 ms, the wait is 10 ms. While paused the sample's time is left out, as once past
    // it would make every wait 0.
    double until = t.now + longestLiveWait;
    if (!t.paused) until = std::min(until, t.sampleDue);
    if (t.screenChanged && !step.present) until = std::min(until, t.frameDue);
    step.wait = std::max(0.0, until - t.now);
    return step;
}

PromptStep promptKey(const std::string& text, Keystroke key) {
    constexpr uint8_t enter = 13, escape = 27, backspace = 8;
    const auto character = uint8_t(key & 0xFF);
    if (character == enter) return {PromptStep::Outcome::Keep, text};
    if (character == escape) return {PromptStep::Outcome::Drop, text};
    // Backspace on empty text leaves it empty and the prompt open.
    if (character == backspace)
        return {PromptStep::Outcome::Typing, text.substr(0, text.empty() ? 0 : text.size() - 1)};
    if (character >= ' ' && character < 127 && text.size() < longestMarkText)
        return {PromptStep::Outcome::Typing, text + char(character)};
    // Other keys, and characters beyond the longest text, change nothing.
    return {PromptStep::Outcome::Typing, text};
}

std::string promptLine(const std::string& text) {
    return "Mark (Enter keeps, Esc drops): " + text + "_";
}
