#include "host/RecorderHost.h"

#include "host/base/ExitCodes.h"
#include "host/base/MonotonicClock.h"
#include "host/base/Quoting.h"
#include "host/base/Signals.h"
#include "host/options/PassWords.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

namespace {

constexpr double framePeriod = 1.0 / 60;
constexpr double eventPeriod = 0.004;
constexpr double minimumRate = 1, maximumRate = 1e9; // as --rate allows
constexpr uint64_t headlessInterval = 4096;          // unpaced headless: signals and keys only
constexpr uint64_t windowInterval = 256;             // unpaced live: events and frames
constexpr double logPeriod = 1.0;                    // the most wall time a log keeps in memory

// The input range as the module chose it from its command line, by its gain.
std::string rangeText(const RecorderState& state) {
    constexpr std::array<std::pair<float, const char*>, 4> names{{{0.5f, "-1 (half)"},
                                                                  {0.25f, "-2 (a quarter)"},
                                                                  {2.0f, "+1 (double)"},
                                                                  {3.0f, "+2 (triple)"}}};
    for (const GainPreset& preset : gainPresets)
        for (const auto& [gain, name] : names)
            if (preset.gain == gain && state.gain == gain && state.offset == preset.offset)
                return name;
    return "0 (as is)";
}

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
    // What is due at a pass is looked for in pass order.
    sortByPass(parts.keys);
    sortByPass(parts.marks);
    pollInterval = parts.pacer              ? pacedInterval(parts.pacer->rate())
                   : frontEnd.interactive() ? windowInterval
                                            : headlessInterval;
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
    const Pass pass = Pass::numbered(conversion);
    const uint8_t raw =
        parts.input ? parts.input->convertNumbered(pass, heardAt) : MachineHost::convert(0, 0);
    if (parts.log) parts.log->add(pass.sampleIndex(), seconds, raw);
    return raw;
}

uint64_t RecorderHost::beforeKeyPoll(uint64_t sample) {
    const Pass pass = Pass::numbered(sample);
    // The paper this pass made final is taken first, so that a stop now still leaves it on the
    // roll.
    if (pass >= nextRollLook) lookAtRoll(pass);
    // Called for the roll alone: nothing else is due yet.
    if (pass < nextCall) return std::min(nextCall, nextRollLook).number();
    checkStopSignal();
    const std::vector<ScriptedKey>& keys = parts.keys;
    for (; nextKey < keys.size() && keys[nextKey].pass <= pass; ++nextKey)
        if (keys[nextKey].pass == pass) machine.keyboard.press(keys[nextKey].key);
    const std::vector<ScriptedMark>& marks = parts.marks;
    for (; nextMark < marks.size() && marks[nextMark].pass <= pass; ++nextMark)
        if (marks[nextMark].pass == pass) addMark(pass, marks[nextMark].text);
    const std::vector<RateChange>& rates = parts.rateChanges;
    const auto rateDue = [&](size_t i) { return Pass::lastBeforeSample(rates[i].fromSample); };
    for (; nextRateChange < rates.size() && rateDue(nextRateChange) <= pass; ++nextRateChange)
        if (rateDue(nextRateChange) == pass) setRate(rates[nextRateChange].samplesPerSecond);
    const double time = now();
    keepLogCurrent(time);
    if (live()) {
        const double due = parts.pacer ? time + parts.pacer->delayBefore(sample) : time;
        serviceUntil(HostState::Running, due, false);
    }
    Pass next = pass + pollInterval;
    if (nextKey < keys.size()) next = std::min(next, keys[nextKey].pass);
    if (nextRateChange < rates.size()) next = std::min(next, rateDue(nextRateChange));
    if (nextMark < marks.size()) next = std::min(next, marks[nextMark].pass);
    nextCall = next;
    return std::min(next, nextRollLook).number();
}

void RecorderHost::lookAtRoll(Pass pass) {
    if (!parts.roll || !parts.state) {
        nextRollLook = Pass::never();
        return;
    }
    const RecorderState& state = *parts.state;
    RollFacts& facts = parts.roll->facts();
    if (facts.range.empty() && state.gain != 0) facts.range = rangeText(state);
    nextRollLook = parts.roll->look(pass, state.penX, state.scrollStep, machine.video);
    if (!parts.roll->failed() || rollFailureReported) return;
    rollFailureReported = true;
    nextRollLook = Pass::never();
    const std::string why = "keeping the roll failed: " + parts.roll->store().failure();
    if (parts.rollRequired) throw MachineHalt{exitHostFailure, why + "; the roll ends there"};
    if (parts.notices)
        *parts.notices << "chartrec: " << why << "; the viewer shows what came before\n";
}

// A mark at the key poll of `pass`: after its sample in the log, at its column on the roll.
void RecorderHost::addMark(Pass pass, const std::string& text) {
    ++marksMade;
    if (parts.roll) parts.roll->mark(pass, text);
    if (parts.log && !parts.log->marked(pass, text) && !markRoomReported) {
        markRoomReported = true;
        if (parts.notices)
            *parts.notices << "chartrec: the sample log has no room for more marks; mark "
                           << inQuotes(text) << " and those after it are on the roll only\n";
    }
}

void RecorderHost::toggleViewer() {
    if (!parts.roll) {
        if (parts.notices) *parts.notices << "chartrec: this run keeps no roll to view\n";
        return;
    }
    viewing = !viewing;
    if (viewing) view = {parts.roll->facts().columns, true};
    presentedRoll = presentedChange = UINT64_MAX; // whichever is shown now is drawn afresh
    frontEnd.setTitle(viewing ? "chartrec - roll (Ctrl+R or Esc: back)" : "chartrec");
}

void RecorderHost::moveViewer(const ViewMove& move) {
    view = moveView(view, move, parts.roll->facts().columns, rollViewSpan,
                    parts.roll->store().firstKept());
    presentedRoll = UINT64_MAX;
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
        const bool changed = viewing ? parts.roll->changeCount() != presentedRoll
                                     : machine.video.changeCount() != presentedChange;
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
        switch (actionFor(paused ? HostState::Paused : state, event, viewing)) {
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
        case EventAction::Mark: {
            const Pass pass = Pass::numbered(machine.clock.samples());
            const std::string text = "M" + std::to_string(marksMade + 1);
            addMark(pass, text);
            if (parts.notices)
                *parts.notices << "chartrec: mark " << text << " after sample "
                               << pass.sampleIndex() << '\n';
            break;
        }
        case EventAction::ToggleViewer: toggleViewer(); break;
        case EventAction::ViewerKey: {
            const ViewerKey meaning = viewerKeyFor(event.key);
            if (meaning.back) toggleViewer();
            if (meaning.moves) moveViewer(meaning.move);
            break;
        }
        case EventAction::ViewerWheel:
            // Turned away from the user, the wheel looks back in time.
            moveViewer({ViewMove::Kind::Columns,
                        -int64_t(std::clamp(event.amount, -100, 100)) * int64_t(rollViewSpan / 8)});
            break;
        case EventAction::ViewerDrag:
            // The paper follows the mouse: dragged to the right, older paper comes into view.
            moveViewer({ViewMove::Kind::Columns, -int64_t(event.amount)});
            break;
        case EventAction::Ignore: break;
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
    if (viewing) {
        // Following the newest paper, or held where the roll still keeps it.
        view = moveView(view, {}, parts.roll->facts().columns, rollViewSpan,
                        parts.roll->store().firstKept());
        renderRollView(parts.roll->store(), parts.roll->facts(), view, viewerFrame);
        frontEnd.presentFrame(viewerFrame);
        presentedRoll = parts.roll->changeCount();
    } else {
        frontEnd.present(machine.video);
        presentedChange = machine.video.changeCount();
    }
    nextFrame = std::max(nextFrame + framePeriod, time);
}

void RecorderHost::updateTitle(double time) {
    if (paused || time - titleTime < 1.0) return;
    const uint64_t sample = machine.clock.samples();
    const double measured = double(sample - titleSample) / (time - titleTime);
    char title[96];
    std::snprintf(title, sizeof title,
                  viewing ? "chartrec - roll - %.0f samples/s" : "chartrec - %.0f samples/s",
                  measured);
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
    if (parts.roll) parts.roll->rateChanged(sample, samplesPerSecond);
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
