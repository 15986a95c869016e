#include "host/RecorderHost.h"

#include "host/base/MonotonicClock.h"
#include "host/options/MarkScript.h"

#include <algorithm>
#include <chrono>
#include <limits>
#include <thread>

namespace {

constexpr uint64_t headlessInterval = 4096; // unpaced headless: signals and keys only
constexpr uint64_t windowInterval = 256;    // unpaced live: events and frames
// Wall time between two headless polls below which the interval grows, above which it shrinks.
constexpr double quickPollSeconds = 0.05, slowPollSeconds = 0.2;
constexpr double lateSampleLook = 0.01; // how often a late sample is looked for

uint64_t pacedInterval(double rate) {
    // About a thousand visits a second of wall time.
    return std::max<uint64_t>(1, uint64_t(rate / 1000));
}

RollTimes rollTimes(const RunParts& parts) {
    if (parts.rollTimesGiven) return RollTimes::Given;
    if (parts.wallClock) return RollTimes::Heard;
    return parts.pacer ? RollTimes::WallClock : RollTimes::Emulated;
}

RunParts withClock(RunParts parts) {
    if (!parts.clock) parts.clock = monotonicSeconds;
    if (!parts.utcClock) parts.utcClock = utcSeconds;
    return parts;
}

} // namespace

RecorderHost::RecorderHost(Machine& pc, RunParts runParts)
    : machine(pc), parts(withClock(std::move(runParts))), levels(parts.input),
      frontEnd(parts.frontEnd ? *parts.frontEnd : headless), startTime(now()),
      log(parts.log, parts.segments, parts.notices, startTime, parts.publisher),
      roll(parts.roll, parts.state, parts.rollRequired, rollTimes(parts), parts.notices,
           parts.rollFollower),
      loop(machine, frontEnd, parts.pacer, roll, log, *this, parts.notices, parts.clock),
      inputBringsEvents(parts.input && parts.input->bringsEvents()),
      // An input that brings marks and changes of rate is asked at every pass.
      pollInterval(inputBringsEvents        ? 1
                   : parts.pacer            ? pacedInterval(parts.pacer->rate())
                   : frontEnd.interactive() ? windowInterval
                                            : 1),
      lastPoll(startTime), heard(parts.clock),
      inputHearsTime(parts.input && parts.input->hearsTime()),
      levelOnly(!parts.wallClock && !log.keepsSamples()),
      levelAndLast(parts.wallClock && !inputHearsTime && !log.keepsSamples()) {
    if (parts.publisher) parts.publisher->started(machine.clock.samplesPerSecond());
    // Kept nowhere, the level of an input that does not hear the moment is all a conversion
    // needs (and its pass, in a run timed by the wall clock).
    const bool levelAlone = !inputHearsTime && !log.keepsSamples();
    machine.setHost(*this, levelAlone ? ConversionMoments::Unused : ConversionMoments::Used);
}

RecorderHost::~RecorderHost() {
    // The last reading first, among the rows a CSV still holds back for the last times.
    if (const auto last = log.keepLastReading()) roll.utcAnchored(*last);
    anchorLastConversion();
    machine.resetHost();
}

bool RecorderHost::live() const {
    return frontEnd.interactive() || parts.pacer != nullptr;
}

uint8_t RecorderHost::convert(uint64_t conversion, double seconds) {
    // Timed by emulated time and kept nowhere, a conversion is its level alone.
    if (levelOnly) return levels.next(Pass::numbered(conversion), seconds);
    // Timed by the wall clock, it is heard at its emulated time all the same by an input that
    // does not hear time: only its pass is kept, for the clock to be read when the run waits
    // or ends.
    if (levelAndLast) {
        lastConversion = Pass::numbered(conversion);
        return levels.next(lastConversion, seconds);
    }
    return convertKept(conversion, seconds);
}

uint8_t RecorderHost::convertKept(uint64_t conversion, double seconds) {
    const Pass pass = Pass::numbered(conversion);
    double heardAt = seconds;
    if (parts.wallClock) {
        lastConversion = pass;
        if (inputHearsTime) heardAt = heard.at(pass.sampleIndex()) - startTime;
    }
    const uint8_t raw = levels.next(pass, heardAt);
    log.add(pass, seconds, heardAt, raw);
    return raw;
}

uint64_t RecorderHost::beforeKeyPoll(uint64_t sample) {
    const Pass pass = Pass::numbered(sample);
    // The paper this pass made final is taken first, so that a stop now still leaves it on the
    // roll.
    if (pass >= roll.nextLook()) roll.look(pass, machine.video);
    // Called for the roll alone: nothing else is due yet.
    if (pass < nextCall) return std::min(nextCall, roll.nextLook()).number();
    return pollDue(pass);
}

uint64_t RecorderHost::pollDue(Pass pass) {
    haltOnStopSignal();
    // Told how long, an unpaced run ends at the first poll past it, as a stop would.
    if (parts.wallSeconds && now() - startTime >= *parts.wallSeconds) throw MachineHalt{0, {}};
    const RunScript::Due due = parts.script.at(pass);
    for (const ScriptedKey& key : due.keys)
        machine.keyboard.press(key.key);
    for (const ScriptedMark& mark : due.marks)
        addMark(pass, mark.text);
    for (const RateChange& change : due.rateChanges)
        setRate(change.samplesPerSecond);
    if (inputBringsEvents) {
        takeInputEvents(pass);
        waitForInput(pass + 1);
    }
    const double time = now();
    anchor(pass.sampleIndex(), time);
    heard.measured(pass.sampleIndex(), time);
    // Taken in real time, the samples have the wall clock's times.
    if (parts.pacer || parts.wallClock)
        for (const TimeAnchor& utc : log.clocksRead(pass.sampleIndex(), time, parts.utcClock()))
            roll.utcAnchored(utc);
    log.keepCurrent(time);
    if (parts.progress)
        parts.progress->update(machine.clock.samples(),
                               parts.wallClock ? time - startTime : machine.clock.seconds(),
                               time - startTime);
    if (live()) {
        const double dueAt = parts.pacer ? time + parts.pacer->delayBefore(pass.number()) : time;
        // The next sample is taken when the loop lets the program go on: after a pause too.
        const double resumed = loop.serviceUntil(HostState::Running, dueAt, false);
        anchor((pass + 1).sampleIndex(), resumed);
        heard.resumed((pass + 1).sampleIndex(), resumed);
    }
    if (!live() && !inputBringsEvents) adaptPollInterval(time);
    nextCall = std::min(pass + pollInterval, parts.script.next().value_or(Pass::never()));
    return std::min(nextCall, roll.nextLook()).number();
}

// A headless run goes as fast as its input gives samples: polled every 4,096 at speed, more
// often while a stream feeds it slowly, so that its log and a stop keep up with the wall clock.
void RecorderHost::adaptPollInterval(double time) {
    const double since = time - lastPoll;
    lastPoll = time;
    if (since < quickPollSeconds)
        pollInterval = std::min(headlessInterval, pollInterval * 2);
    else if (since > slowPollSeconds)
        pollInterval = std::max<uint64_t>(1, pollInterval / 2);
}

// A sample late from its input (a station's second through a broker) is waited for while the
// front end is served and a stop is heard, for as long as the input asks.
void RecorderHost::waitForInput(Pass next) {
    while (parts.input->waitsBefore(next, !machine.keyboard.empty())) {
        if (live()) {
            loop.serviceUntil(HostState::Running, now() + lateSampleLook, false);
        } else {
            haltOnStopSignal();
            std::this_thread::sleep_for(std::chrono::duration<double>(lateSampleLook));
        }
    }
}

void RecorderHost::waitForKey() {
    if (!frontEnd.interactive()) return; // nobody can type at a headless run
    anchorLastConversion();
    loop.serviceUntil(HostState::WaitingForKey, std::numeric_limits<double>::infinity(), true);
}

void RecorderHost::pause(int milliseconds) {
    anchorLastConversion();
    loop.serviceUntil(HostState::ProgramPause, now() + milliseconds / 1000.0, false);
}

void RecorderHost::modeChanged() {
    // Every mode the program sets is shown, however briefly it stays.
    if (frontEnd.interactive()) loop.present(now());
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

void RecorderHost::anchor(uint64_t sample, double time) {
    if (!parts.wallClock) return;
    const TimeAnchor at{sample, time - startTime};
    log.anchor(at);
    roll.anchor(at);
}

void RecorderHost::anchorLastConversion() {
    // The conversion was just now, timed by the clock as a poll times its sample: the time an
    // input heard it at is spread from the last poll at the pace before it, and falls behind the
    // clock where this stretch went slower (the process was held up).
    if (lastConversion.number() > 0) anchor(lastConversion.sampleIndex(), now());
}

// A mark at the key poll of `pass`: after its sample in the log, at its column on the roll.
void RecorderHost::addMark(Pass pass, const std::string& text) {
    ++marksMade;
    roll.mark(pass, text);
    log.mark(pass, text);
}

void RecorderHost::takeInputEvents(Pass pass) {
    parts.input->eventsDue(pass, inputEvents);
    for (const std::string& text : inputEvents.marks)
        addMark(pass, text);
    for (const double rate : inputEvents.rates)
        setRate(rate);
    inputEvents.marks.clear();
    inputEvents.rates.clear();
}

void RecorderHost::markNow(const std::string& typed) {
    const Pass pass = Pass::numbered(machine.clock.samples());
    const std::string given = typedMarkText(typed);
    const std::string text = given.empty() ? "M" + std::to_string(marksMade + 1) : given;
    addMark(pass, text);
    if (parts.notices)
        *parts.notices << "chartrec: mark " << text << " after sample " << pass.sampleIndex()
                       << '\n';
}

// From the next sample on: the emulated time per conversion, the pace, and the records of the
// log and the roll.
void RecorderHost::setRate(double samplesPerSecond) {
    const uint64_t sample = machine.clock.samples();
    machine.clock.setSamplesPerSecond(samplesPerSecond);
    if (parts.pacer) {
        parts.pacer->setRate(samplesPerSecond, sample);
        pollInterval = inputBringsEvents ? 1 : pacedInterval(samplesPerSecond);
    }
    log.rateChanged(sample, samplesPerSecond);
    roll.rateChanged(sample, samplesPerSecond);
}

void RecorderHost::saveScreenshot() {
    if (!parts.saveScreenshot) return;
    RgbFrame frame;
    machine.video.render(frame);
    parts.saveScreenshot(frame);
}
