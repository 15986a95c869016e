#include "host/RecorderHost.h"

#include "host/base/ExitCodes.h"
#include "host/base/MonotonicClock.h"
#include "host/base/Signals.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

constexpr double framePeriod = 1.0 / 60;
constexpr double eventPeriod = 0.004;
constexpr double minimumRate = 1, maximumRate = 1e9; // as --rate allows
constexpr uint64_t headlessInterval = 4096;          // unpaced headless: signals and keys only
constexpr uint64_t windowInterval = 256;             // unpaced live: events and frames
constexpr double logPeriod = 1.0;                    // the most wall time a log keeps in memory

uint64_t pacedInterval(double rate) {
    // About a thousand visits a second of wall time.
    return std::max<uint64_t>(1, uint64_t(rate / 1000));
}

} // namespace

RecorderHost::RecorderHost(Machine& pc, RunParts runParts)
    : machine(pc), parts(std::move(runParts)),
      frontEnd(parts.frontEnd ? *parts.frontEnd : headless) {
    if (!parts.clock) parts.clock = monotonicSeconds;
    startTime = titleTime = logWrittenAt = now();
    std::stable_sort(parts.keys.begin(), parts.keys.end(),
                     [](const ScriptedKey& a, const ScriptedKey& b) { return a.pass < b.pass; });
    pollInterval = parts.pacer              ? pacedInterval(parts.pacer->rate())
                   : frontEnd.interactive() ? windowInterval
                                            : headlessInterval;
    titleTime = startTime;
    machine.setHost(*this);
}

RecorderHost::~RecorderHost() {
    machine.resetHost();
}

bool RecorderHost::live() const {
    return frontEnd.interactive() || parts.pacer != nullptr;
}

uint8_t RecorderHost::convert(uint64_t conversion, double seconds) {
    const double heardAt = parts.wallClockInput ? now() - startTime : seconds;
    const uint8_t raw = parts.input ? parts.input->convertNumbered(conversion, heardAt)
                                    : MachineHost::convert(0, 0);
    if (parts.log) parts.log->add(conversion - 1, seconds, raw);
    return raw;
}

uint64_t RecorderHost::beforeKeyPoll(uint64_t sample) {
    checkStopSignal();
    const std::vector<ScriptedKey>& keys = parts.keys;
    for (; nextKey < keys.size() && keys[nextKey].pass <= sample; ++nextKey)
        if (keys[nextKey].pass == sample) machine.keyboard.press(keys[nextKey].key);
    const std::vector<RateChange>& rates = parts.rateChanges;
    for (; nextRateChange < rates.size() && rates[nextRateChange].fromSample <= sample;
         ++nextRateChange)
        if (rates[nextRateChange].fromSample == sample)
            setRate(rates[nextRateChange].samplesPerSecond);
    const double time = now();
    keepLogCurrent(time);
    if (live()) {
        const double due = parts.pacer ? time + parts.pacer->delayBefore(sample) : time;
        serviceUntil(HostState::Running, due, false);
    }
    uint64_t next = sample + pollInterval;
    if (nextKey < keys.size()) next = std::min(next, keys[nextKey].pass);
    if (nextRateChange < rates.size()) next = std::min(next, rates[nextRateChange].fromSample);
    return next;
}

void RecorderHost::keepLogCurrent(double time) {
    if (!parts.log || time - logWrittenAt < logPeriod) return;
    parts.log->writeThrough();
    logWrittenAt = time;
}

void RecorderHost::waitForKey() {
    if (!frontEnd.interactive()) return; // nobody can type at a headless run
    serviceUntil(HostState::WaitingForKey, std::numeric_limits<double>::infinity(), true);
}

void RecorderHost::pause(int milliseconds) {
    serviceUntil(HostState::ProgramPause, now() + milliseconds / 1000.0, false);
}

void RecorderHost::modeChanged() {
    // Every mode the program sets is shown, however briefly it stays.
    if (frontEnd.interactive()) present(now());
}

void RecorderHost::textWritten(std::string_view text) {
    if (!parts.out || outputClosed) return;
    for (const char c : text)
        if (c != '\r') parts.out->put(c);
    if (text.find('\n') != std::string_view::npos) parts.out->flush();
    if (!*parts.out) {
        // Whoever read it has gone (a closed pipe, a full disk): the run goes on without it.
        outputClosed = true;
        if (parts.notices)
            *parts.notices << "chartrec: standard output cannot be written; the module's text "
                              "is no longer echoed\n";
    }
}

void RecorderHost::serviceUntil(HostState state, double dueAt, bool untilKey) {
    for (;;) {
        checkStopSignal();
        const double time = now();
        const bool changed = machine.video.changeCount() != presentedChange;
        const LiveStep step =
            nextLiveStep({time, untilKey ? std::numeric_limits<double>::infinity() : dueAt,
                          nextFrame, nextEvents, changed, paused});
        if (step.takeEvents) {
            frontEnd.pollEvents(events);
            nextEvents = time + eventPeriod;
            handle(state, events);
        }
        if (step.present) present(time);
        updateTitle(time);
        keepLogCurrent(time);
        if (untilKey ? !paused && !machine.keyboard.empty() : step.run && !paused) return;
        frontEnd.waitEvents(step.wait, events);
        handle(state, events);
    }
}

void RecorderHost::handle(HostState state, std::vector<FrontEndEvent>& pending) {
    for (size_t i = 0; i < pending.size(); ++i) {
        const FrontEndEvent event = pending[i];
        switch (actionFor(paused ? HostState::Paused : state, event)) {
        case EventAction::PressKey: machine.keyboard.press(event.key); break;
        case EventAction::Quit: pending.clear(); throw MachineHalt{exitWindowClosed, {}};
        case EventAction::Screenshot: saveScreenshot(); break;
        case EventAction::RateDown: changeRate(0.5); break;
        case EventAction::RateUp: changeRate(2.0); break;
        case EventAction::FullScreen: frontEnd.toggleFullScreen(); break;
        case EventAction::Pause:
            paused = true;
            frontEnd.setTitle("chartrec - paused");
            break;
        case EventAction::Resume:
            paused = false;
            if (parts.pacer) parts.pacer->restart(machine.clock.samples());
            titleTime = now();
            titleSample = machine.clock.samples();
            break;
        }
    }
    pending.clear();
}

void RecorderHost::present(double time) {
    frontEnd.present(machine.video);
    presentedChange = machine.video.changeCount();
    nextFrame = std::max(nextFrame + framePeriod, time);
}

void RecorderHost::updateTitle(double time) {
    if (paused || time - titleTime < 1.0) return;
    const uint64_t sample = machine.clock.samples();
    const double measured = double(sample - titleSample) / (time - titleTime);
    char title[96];
    std::snprintf(title, sizeof title, "chartrec - %.0f samples/s", measured);
    frontEnd.setTitle(title);
    titleTime = time;
    titleSample = sample;
}

void RecorderHost::changeRate(double factor) {
    if (!parts.pacer) return; // unpaced: the rate is the machine's own
    const double rate = std::clamp(parts.pacer->rate() * factor, minimumRate, maximumRate);
    if (rate == parts.pacer->rate()) return;
    setRate(rate);
    if (parts.notices)
        *parts.notices << "chartrec: rate " << rateText(rate) << " samples per second\n";
}

// From the next sample on: the emulated time per conversion, the pace, and the log's record.
void RecorderHost::setRate(double samplesPerSecond) {
    const uint64_t sample = machine.clock.samples();
    machine.clock.setSamplesPerSecond(samplesPerSecond);
    if (parts.pacer) {
        parts.pacer->setRate(samplesPerSecond, sample);
        pollInterval = pacedInterval(samplesPerSecond);
    }
    if (parts.log) parts.log->rateChanged(sample, samplesPerSecond);
}

void RecorderHost::saveScreenshot() {
    if (!parts.saveScreenshot) return;
    RgbFrame frame;
    machine.video.render(frame);
    parts.saveScreenshot(frame);
}

void RecorderHost::checkStopSignal() const {
    if (const int signal = pendingStopSignal()) throw MachineHalt{exitSignalBase + signal, {}};
}
