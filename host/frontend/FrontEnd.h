#pragma once

#include "host/frontend/HostScreen.h"
#include "platform/Keyboard.h"
#include "platform/video/VideoAdapter.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

// What a front end's user asks of the host; the module never sees these.
enum class HostRequest : uint8_t {
    Quit,
    Screenshot,
    RateDown,
    RateUp,
    TogglePause,
    FullScreen,
    Mark,            // an event mark: its text typed first, in a prompt over the screen
    MarkGiven,       // an event mark with the event's text (numbered when empty), made now
    RollViewer,      // the roll viewer instead of the emulated screen, and back
    DisplayLost,     // the connection to the display broke: the run ends as when closed
    WindowDestroyed, // another program destroyed the window: the run ends as when closed
};

// Something that happened at a front end: a key for the PC's keyboard, a request, or the mouse
// wheel turned or the mouse dragged (which only the roll viewer uses).
struct FrontEndEvent {
    enum class Kind : uint8_t { Key, Request, Wheel, Drag };
    Kind kind = Kind::Key;
    Keystroke key = 0;
    HostRequest request = HostRequest::Quit;
    int amount = 0;   // Wheel: notches, away from the user positive; Drag: frame pixels, rightwards
    std::string text; // MarkGiven: the mark's text

    static FrontEndEvent pcKey(Keystroke key) { return {Kind::Key, key, HostRequest::Quit, 0}; }
    static FrontEndEvent hostRequest(HostRequest request) { return {Kind::Request, 0, request, 0}; }
    static FrontEndEvent wheel(int notches) { return {Kind::Wheel, 0, HostRequest::Quit, notches}; }
    static FrontEndEvent drag(int pixels) { return {Kind::Drag, 0, HostRequest::Quit, pixels}; }
    static FrontEndEvent markGiven(std::string text) {
        return {Kind::Request, 0, HostRequest::MarkGiven, 0, std::move(text)};
    }
    friend bool operator==(const FrontEndEvent&, const FrontEndEvent&) = default;
};

// Where a run shows the emulated screen and takes its keys: headless, a window, a terminal, a
// web page. The host's live loop drives it; a front end decides nothing but how to draw.
class FrontEnd {
public:
    virtual ~FrontEnd() = default;

    // Whether a person can type at it: an error report then waits for a key.
    virtual bool interactive() const = 0;
    // Shows the emulated screen as it is now.
    virtual void present(const VideoAdapter& video) = 0;
    // Shows a frame the host drew (the roll viewer) instead of the emulated screen, until the
    // next present of either kind. A front end that cannot show one ignores it.
    virtual void presentFrame(const RgbFrame&) {}
    // Shows a screen the host drew, as presentFrame shows its frame; a front end that writes
    // text (the terminal) writes its words as text.
    virtual void presentScreen(const HostScreen& screen) { presentFrame(screen.frame); }
    virtual void setTitle(const std::string& title) = 0;
    // Appends what happened since the last call.
    virtual void pollEvents(std::vector<FrontEndEvent>& events) = 0;
    // Waits up to `seconds` for something to happen, then appends what did, as pollEvents.
    virtual void waitEvents(double seconds, std::vector<FrontEndEvent>& events) = 0;
    // Full screen on or off, where the front end has such a thing.
    virtual void toggleFullScreen() {}
    // A line the host shows over the bottom of the screen from the next present on (the text of
    // a mark being typed); empty: none.
    virtual void setPrompt(const std::string&) {}
};

// Nobody watching: nothing is shown, nothing is typed, waiting is sleeping.
class HeadlessFrontEnd final : public FrontEnd {
public:
    bool interactive() const override { return false; }
    void present(const VideoAdapter&) override {}
    void setTitle(const std::string&) override {}
    void pollEvents(std::vector<FrontEndEvent>&) override {}
    void waitEvents(double seconds, std::vector<FrontEndEvent>&) override;
};
