#pragma once

#include "host/frontend/FrontEnd.h"

#include <cstdint>
#include <string>

// What the host is doing when a front end's event comes.
enum class HostState : uint8_t {
    Running,       // the module runs; the host looks in at its key polls
    Paused,        // the user paused the emulated PC
    WaitingForKey, // the program waits for a key (the error report)
    ProgramPause,  // the program pauses briefly (the error report, before it discards type-ahead)
};

// What the host does with an event.
enum class EventAction : uint8_t {
    PressKey,
    Quit,
    Screenshot,
    RateDown,
    RateUp,
    Pause,
    Resume,
    FullScreen,
    Mark,         // an event mark: its text typed first, in the prompt
    MarkGiven,    // an event mark with the event's text, now
    PromptKey,    // a key for the prompt of a mark's text
    ToggleViewer, // the roll viewer on or off
    ViewerKey,    // a key for the roll viewer
    ViewerWheel,  // the wheel turned over the roll viewer
    ViewerDrag,   // the roll viewer's paper dragged
    DisplayLost,  // the front end's display went away
    WindowDestroyed,
    Ignore,
};

// The same rules in every state: a key goes into the PC's keyboard buffer (keys typed while
// paused wait there; keys typed during the program's pause are discarded with the rest of the
// type-ahead, as the program asks), and every hotkey works, Pause toggling. While a mark's text
// is typed (`prompting`), keys go to the prompt and never reach the PC, and Ctrl+M means
// nothing; while the roll viewer is shown, keys, the wheel and drags go to the viewer and never
// reach the PC; otherwise the wheel and drags mean nothing.
EventAction actionFor(HostState state, const FrontEndEvent& event, bool viewing = false,
                      bool prompting = false);

// A key typed at the prompt of a mark's text: printable characters are added (up to the 60 a
// mark holds), Backspace takes the last away, Enter keeps the mark, Esc drops it.
struct PromptStep {
    enum class Outcome : uint8_t { Typing, Keep, Drop };
    Outcome outcome = Outcome::Typing;
    std::string text;
    friend bool operator==(const PromptStep&, const PromptStep&) = default;
};
PromptStep promptKey(const std::string& text, Keystroke key);
// The prompt's line over the screen, with the text typed so far.
std::string promptLine(const std::string& text);

// Where the live loop stands in time, in seconds of wall time.
struct LiveTimes {
    double now;
    double sampleDue;   // when the host may let the program go on (a sample, a pause's end)
    double frameDue;    // when a frame may next be shown
    double eventsDue;   // when the front end's events are next taken while running
    bool screenChanged; // since the last frame shown
    bool paused;
};

// What the live loop does next: take events, show a frame, let the program go on, or wait.
struct LiveStep {
    bool takeEvents = false;
    bool present = false;
    bool run = false;
    double wait = 0; // when not running: how long to wait for an event before looking again
};

// The longest wait between looks, so that a stop signal is seen soon.
inline constexpr double longestLiveWait = 0.05;

// Frames only when the screen changed, and no sooner than due; events when due, and always
// while paused; waits until the earliest thing due rather than spinning.
LiveStep nextLiveStep(const LiveTimes& times);
