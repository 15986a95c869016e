#pragma once

#include "host/LiveRules.h"
#include "host/LogKeeper.h"
#include "host/Pacer.h"
#include "host/RollKeeper.h"
#include "host/frontend/FrontEnd.h"
#include "platform/Machine.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

// What the user's hotkeys ask of the run beyond the live loop itself.
class RunActions {
public:
    // An event mark at the current sample with `text`; numbered (M1, M2, ...) when empty.
    virtual void markNow(const std::string& text) = 0;
    // From the next sample on, the run takes `samplesPerSecond`.
    virtual void setRate(double samplesPerSecond) = 0;
    // Keeps the screen as it is now where the user finds it (Ctrl+F5).
    virtual void saveScreenshot() = 0;

protected:
    ~RunActions() = default;
};

// Stops the run (MachineHalt) once a stop signal has come.
void haltOnStopSignal();

// The front end kept live while the program runs, pauses or waits for a key: its events handled
// by the rules of LiveRules.h, a frame shown when the screen (or the roll viewer) changed but no
// more than 60 a second, the measured rate in the title once a second, the user's pause, the
// hotkeys that halve and double the rate, and the prompt where a mark's text is typed.
class LiveLoop {
public:
    // `pacer`: nothing when unpaced; `clock`: wall time in seconds.
    LiveLoop(Machine& machine, FrontEnd& frontEnd, Pacer* pacer, RollKeeper& roll, LogKeeper& log,
             RunActions& actions, std::ostream* notices, std::function<double()> clock);

    // The one loop every wait goes through: until the program may go on (`dueAt` reached, or a
    // key in the buffer when `untilKey`), the front end's events are handled by the rules of
    // `state` and frames shown as the screen changes. Returns the wall time it last read: when
    // the program goes on.
    double serviceUntil(HostState state, double dueAt, bool untilKey);
    // Shows the emulated screen, or the roll viewer, now.
    void present(double now);

private:
    void handle(HostState state, std::vector<FrontEndEvent>& pending);
    void updateTitle(double now);
    void changeRate(double factor);
    void toggleViewer();
    void resume();
    // The prompt of a mark's text opened, changed or closed (nothing).
    void showPrompt(std::optional<std::string> text);

    Machine& machine;
    FrontEnd& frontEnd;
    Pacer* pacer;
    RollKeeper& roll;
    LogKeeper& log;
    RunActions& actions;
    std::ostream* notices;
    std::function<double()> clock;
    std::vector<FrontEndEvent> events;
    bool paused = false;
    std::optional<std::string> markText; // being typed at the prompt
    bool promptChanged = false;          // since the last frame
    double nextFrame = 0, nextEvents = 0, titleTime;
    uint64_t titleSample = 0;
    uint64_t presentedChange = UINT64_MAX;
};
