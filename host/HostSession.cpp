/*
 * Carries out the host's work between keyboard polls. beforePoll checks for a stop signal, presses
 * the scripted keys due, then services window and pacer, and returns the poll at which it wants to
 * be called next. Window events become requests, which are handled after the events are read.
 * Ending a run, by signal or closed window, is a MachineHalt thrown from whichever step notices
 * it. Polls are counted as samples, so the same number drives key script, pacing and the rate in
 * the title.
 */
#include "host/HostSession.h"

#include "host/RecorderRun.h"
#include "host/Screenshot.h"
#include "host/Signals.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <ctime>
#include <thread>

namespace {

constexpr double framePeriod = 1.0 / 60;
constexpr double eventPeriod = 0.004;
constexpr double minimumRate = 1, maximumRate = 1e8;

double monotonicSeconds() {
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

} // namespace

HostSession::HostSession(Machine& pc, std::vector<ScriptedKey> scripted, LiveParts liveParts)
    : machine(pc), keys(std::move(scripted)), live(liveParts) {
    // Stable, so keys scripted for the same pass are pressed in the order given. injectDueKeys
    // walks the list once and needs it sorted.
    std::stable_sort(keys.begin(), keys.end(),
                     [](const ScriptedKey& a, const ScriptedKey& b) { return a.pass < b.pass; });
    // Paced: about a thousand visits a second. Unpaced: often enough for the window's events
    // and frames, rarely enough to cost nothing.
    pollInterval = live.pacer    ? std::max<uint64_t>(1, uint64_t(live.pacer->rate() / 1000))
                   : live.window ? 256
                                 : 4096;
    if (live.window) {
        // The observer holds `this`, so the destructor takes it off again; the machine has to
        // outlive the session.
        machine.video.setModeObserver([this] { presentNow(); });
        titleTime = monotonicSeconds();
    }
}

HostSession::~HostSession() {
    if (live.window) machine.video.setModeObserver(nullptr);
}

uint64_t HostSession::beforePoll(uint64_t poll, Keyboard& keyboard) {
    if (const int signal = pendingStopSignal()) throw MachineHalt{exitSignalBase + signal, {}};
    injectDueKeys(poll, keyboard);
    if (live.window || live.pacer) serviceLive(poll, keyboard);
    const uint64_t next = poll + pollInterval;
    // The next key's pass caps the step. With an interval of 50 at poll 100 and a key at 120, the
    // result is 120, not 150; a later visit would miss the key.
    return nextKey < keys.size() ? std::min(next, keys[nextKey].pass) : next;
}

void HostSession::injectDueKeys(uint64_t poll, Keyboard& keyboard) {
    for (; nextKey < keys.size() && keys[nextKey].pass <= poll; ++nextKey)
        if (keys[nextKey].pass == poll) keyboard.press(keys[nextKey].key);
}

void HostSession::serviceLive(uint64_t poll, Keyboard& keyboard) {
    serviceWindow(poll, keyboard);
    if (!live.pacer) return;
    // At a slow rate a sample waits long: the window goes on meanwhile, a frame at a time.
    for (double delay = live.pacer->delayBefore(poll); delay > 0;
         delay = live.pacer->delayBefore(poll)) {
        // The delay is asked for afresh each round because serviceWindow may change the rate or
        // restart the pacer after a pause. The signal test lets a long wait be ended.
        if (const int signal = pendingStopSignal()) throw MachineHalt{exitSignalBase + signal, {}};
        std::this_thread::sleep_for(
            std::chrono::duration<double>(live.window ? std::min(delay, framePeriod) : delay));
        serviceWindow(poll, keyboard);
    }
}

void HostSession::serviceWindow(uint64_t poll, Keyboard& keyboard) {
    if (!live.window) return;
    const double now = monotonicSeconds();
    if (now >= nextEvents) {
        live.window->pollEvents(keyboard, requests);
        nextEvents = now + eventPeriod;
        handleRequests(poll, keyboard);
    }
    if (now >= nextFrame) {
        live.window->present(machine.video);
        // Frames keep their 1/60 s beat when on time; after a stall the schedule jumps to `now`,
        // so missed frames are not made up in a burst.
        nextFrame = std::max(nextFrame + framePeriod, now);
        updateTitle(now, poll);
    }
}

void HostSession::handleRequests(uint64_t poll, Keyboard& keyboard) {
    std::vector<WindowRequest> pending;
    // The requests are taken out first because holdWhilePaused fills and empties the same vector
    // while this loop is still running.
    pending.swap(requests);
    for (WindowRequest request : pending) {
        switch (request) {
        case WindowRequest::Quit: throw MachineHalt{exitWindowClosed, {}};
        case WindowRequest::Screenshot: saveScreenshot(); break;
        case WindowRequest::RateDown: changeRate(0.5, poll); break;
        case WindowRequest::RateUp: changeRate(2.0, poll); break;
        case WindowRequest::TogglePause:
            paused = !paused;
            if (paused) holdWhilePaused(poll, keyboard);
            break;
        }
    }
}

// Runs its own event loop until a toggle, a quit or a stop signal. Rate requests made meanwhile
// are discarded.
void HostSession::holdWhilePaused(uint64_t poll, Keyboard& keyboard) {
    live.window->setTitle("chartrec - paused (Pause to go on)");
    while (paused) {
        if (const int signal = pendingStopSignal()) throw MachineHalt{exitSignalBase + signal, {}};
        live.window->waitEvents(0.05, keyboard, requests);
        live.window->present(machine.video);
        std::vector<WindowRequest> pending;
        pending.swap(requests);
        for (WindowRequest request : pending) {
            if (request == WindowRequest::Quit) throw MachineHalt{exitWindowClosed, {}};
            if (request == WindowRequest::TogglePause) paused = false;
            if (request == WindowRequest::Screenshot) saveScreenshot();
        }
    }
    // Pacer and title measurement both start again from this poll; otherwise the time spent paused
    // would count as sampling time.
    if (live.pacer) live.pacer->restart(poll);
    titleTime = monotonicSeconds();
    titlePoll = poll;
}

// Pacer, machine clock and poll interval have to change together. Doubling 50000 gives 100000 and
// a visit every 100 polls; below 1000 the division yields 0 and the interval stays at 1.
void HostSession::changeRate(double factor, uint64_t poll) {
    if (!live.pacer) return; // unpaced: the rate is the machine's own
    const double rate = std::clamp(live.pacer->rate() * factor, minimumRate, maximumRate);
    live.pacer->setRate(rate, poll);
    machine.clock.setSamplesPerSecond(rate);
    pollInterval = std::max<uint64_t>(1, uint64_t(rate / 1000));
    if (live.notices) *live.notices << "chartrec: rate " << rate << " samples per second\n";
}

void HostSession::saveScreenshot() {
    const std::time_t now = std::time(nullptr);
    char name[64];
    std::strftime(name, sizeof name, "chartrec-%Y%m%d-%H%M%S.png", std::localtime(&now));
    RgbFrame frame;
    machine.video.render(frame);
    std::string error;
    if (!writeScreenshot(frame, name, error)) {
        if (live.notices) *live.notices << "chartrec: " << error << '\n';
    } else if (live.notices) {
        *live.notices << "chartrec: screenshot " << name << '\n';
    }
}

void HostSession::updateTitle(double now, uint64_t poll) {
    // Averages over at least a second: 400 polls in 2 s show as 200 samples/s.
    if (now - titleTime < 1.0) return;
    const double measured = double(poll - titlePoll) / (now - titleTime);
    char title[96];
    std::snprintf(title, sizeof title, "chartrec - %.0f samples/s", measured);
    live.window->setTitle(title);
    titleTime = now;
    titlePoll = poll;
}

void HostSession::presentNow() {
    if (live.window) live.window->present(machine.video);
}

void HostSession::pause(double seconds) {
    presentNow();
    std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
}

// Waits in short slices, so a stop signal or a closed window still ends the run. Requests other
// than Quit are dropped here.
void HostSession::waitForKey(Keyboard& keyboard) {
    if (!live.window) return; // nobody can type at a headless run
    while (keyboard.empty()) {
        if (const int signal = pendingStopSignal()) throw MachineHalt{exitSignalBase + signal, {}};
        live.window->present(machine.video);
        live.window->waitEvents(0.05, keyboard, requests);
        for (WindowRequest request : requests)
            if (request == WindowRequest::Quit) throw MachineHalt{exitWindowClosed, {}};
        requests.clear();
    }
}
