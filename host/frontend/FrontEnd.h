#pragma once

#include "platform/Keyboard.h"
#include "platform/VideoAdapter.h"

#include <cstdint>
#include <string>
#include <vector>

// What a front end's user asks of the host; the module never sees these.
enum class HostRequest : uint8_t { Quit, Screenshot, RateDown, RateUp, TogglePause, FullScreen };

// Something that happened at a front end: a key for the PC's keyboard, or a request.
struct FrontEndEvent {
    enum class Kind : uint8_t { Key, Request };
    Kind kind = Kind::Key;
    Keystroke key = 0;
    HostRequest request = HostRequest::Quit;

    static FrontEndEvent pcKey(Keystroke key) { return {Kind::Key, key, HostRequest::Quit}; }
    static FrontEndEvent hostRequest(HostRequest request) { return {Kind::Request, 0, request}; }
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
    virtual void setTitle(const std::string& title) = 0;
    // Appends what happened since the last call.
    virtual void pollEvents(std::vector<FrontEndEvent>& events) = 0;
    // Waits up to `seconds` for something to happen, then appends what did, as pollEvents.
    virtual void waitEvents(double seconds, std::vector<FrontEndEvent>& events) = 0;
    // Full screen on or off, where the front end has such a thing.
    virtual void toggleFullScreen() {}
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
