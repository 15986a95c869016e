#include "host/LiveRules.h"

#include <algorithm>

EventAction actionFor(HostState state, const FrontEndEvent& event, bool viewing) {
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
    double until = t.now + longestLiveWait;
    if (!t.paused) until = std::min(until, t.sampleDue);
    if (t.screenChanged && !step.present) until = std::min(until, t.frameDue);
    step.wait = std::max(0.0, until - t.now);
    return step;
}
