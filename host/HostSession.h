#pragma once

#include "host/KeyScript.h"
#include "host/Pacer.h"
#include "host/WindowFrontEnd.h"
#include "platform/Machine.h"

#include <ostream>
#include <string>
#include <vector>

// Exit code of a run whose window was closed.
inline constexpr int exitWindowClosed = 3;

// What a live run adds: a window, pacing, and where its notices go.
struct LiveParts {
    WindowFrontEnd* window = nullptr; // none: headless
    Pacer* pacer = nullptr;           // none: unpaced
    std::ostream* notices = nullptr;
};

// The host's side of a run, met at the keyboard polls: scripted keys, stop signals, and for a
// live run the window (events, frames at the display's rate, hotkeys) and the pacing.
class HostSession final : public KeyboardHost {
public:
    explicit HostSession(Machine& machine, std::vector<ScriptedKey> keys = {},
                         LiveParts live = LiveParts());
    ~HostSession() override;
    HostSession(const HostSession&) = delete;
    HostSession& operator=(const HostSession&) = delete;

    uint64_t beforePoll(uint64_t poll, Keyboard& keyboard) override;
    void waitForKey(Keyboard& keyboard) override;
    // A pause of the program: the window stays drawn meanwhile.
    void pause(double seconds);
    // Shows the screen now, when there is a window.
    void presentNow();

private:
    void injectDueKeys(uint64_t poll, Keyboard& keyboard);
    void serviceLive(uint64_t poll, Keyboard& keyboard);
    void serviceWindow(uint64_t poll, Keyboard& keyboard);
    void handleRequests(uint64_t poll, Keyboard& keyboard);
    void holdWhilePaused(uint64_t poll, Keyboard& keyboard);
    void changeRate(double factor, uint64_t poll);
    void saveScreenshot();
    void updateTitle(double now, uint64_t poll);

    Machine& machine;
    std::vector<ScriptedKey> keys;
    size_t nextKey = 0;
    LiveParts live;
    uint64_t pollInterval;
    std::vector<WindowRequest> requests;
    bool paused = false;
    double nextEvents = 0, nextFrame = 0, titleTime = 0;
    uint64_t titlePoll = 0;
};
