#pragma once

#include "common/RecorderState.h"
#include "host/HeardTimes.h"
#include "host/InputLevels.h"
#include "host/LiveLoop.h"
#include "host/LogKeeper.h"
#include "host/Pacer.h"
#include "host/RollKeeper.h"
#include "host/RunProgress.h"
#include "host/RunScript.h"
#include "host/frontend/FrontEnd.h"
#include "host/output/SampleLog.h"
#include "host/roll/RollRecorder.h"
#include "host/sources/AnalogInput.h"
#include "platform/Machine.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>

// What a run is made of, besides the emulated PC.
struct RunParts {
    AnalogInput* input = nullptr;         // what the card hears; nothing: silence
    SampleLog* log = nullptr;             // every conversion, when recording
    SamplePublisher* publisher = nullptr; // the same, sent on as the run goes
    SampleLog* segments = nullptr;        // the same in files cut by the wall clock
    FrontEnd* frontEnd = nullptr;         // nothing: headless
    Pacer* pacer = nullptr;               // nothing: unpaced
    bool wallClock = false;               // unpaced (--rate max): heard and timed in wall time
    std::optional<double> wallSeconds;    // unpaced: the wall time the run ends at, when told
    bool rollTimesGiven = false;          // the roll came with its times (a replayed log's)
    RunScript script;                     // keys, marks and changes of rate due at their passes
    RollRecorder* roll = nullptr;         // the roll, when one is kept
    bool rollRequired = false;            // asked for (--roll): losing it stops the run
    RollFollower* rollFollower = nullptr; // told of the roll's paper as it comes (day's pages)
    const RecorderState* state = nullptr; // the module's variables: the pen, for the roll
    std::ostream* out = nullptr;          // what the program writes to its standard output
    std::ostream* notices = nullptr;      // the host's own notices
    RunProgress* progress = nullptr;      // shown how far the run is; nothing: not shown
    std::function<double()> clock; // wall time in seconds; the monotonic clock when not given
    // The wall clock, UTC seconds since the epoch, which may be stepped (by NTP); the system's
    // when not given. Read at the polls of a run taken in real time, for the UTC anchors of the
    // logs and of a paced run's roll.
    std::function<double()> utcClock;
    // Keeps the screen where the user finds it, when the front end asks for a screenshot: a file
    // in the current folder, a download in a page. Nothing: the request is ignored.
    std::function<void(const RgbFrame&)> saveScreenshot;
};

// The host's side of a run: the emulated PC's one way out. It feeds the card its input, and
// hands the rest to the run's parts: each conversion to the log, the paper to the roll, what is
// due at a pass from the script, and every key poll (when live), wait for a key and pause of
// the program to the live loop; it echoes the program's output and stops the run on a signal.
class RecorderHost final : public MachineHost, private RunActions {
public:
    RecorderHost(Machine& machine, RunParts parts);
    ~RecorderHost() override;
    RecorderHost(const RecorderHost&) = delete;
    RecorderHost& operator=(const RecorderHost&) = delete;

    uint8_t convert(uint64_t conversion, double seconds) override;
    uint64_t beforeKeyPoll(uint64_t sample) override;
    void waitForKey() override;
    void pause(int milliseconds) override;
    void modeChanged() override;
    void textWritten(std::string_view text) override;

    // What the run was told to do, and how far it got.
    const RunScript& script() const { return parts.script; }

private:
    void markNow(const std::string& text) override;
    void setRate(double samplesPerSecond) override;
    void saveScreenshot() override;
    // A conversion that is logged, published or heard in wall time; out of line, so that one
    // that is not costs only its level (and its pass).
    [[gnu::noinline]] uint8_t convertKept(uint64_t conversion, double seconds);
    // The key poll's work once it is due (keys, marks, the log, the pace); out of line, so that a
    // call for the roll alone, at every advance of the paper, costs only the roll's look.
    [[gnu::noinline]] uint64_t pollDue(Pass pass);
    void addMark(Pass pass, const std::string& text);
    // What the input brought with its samples for `pass`: a published station's marks and
    // changes of rate, made here as the station made them.
    void takeInputEvents(Pass pass);
    void waitForInput(Pass next);
    // Sample `sample` taken at wall time `time`, for a run timed by the wall clock.
    void anchor(uint64_t sample, double time);
    // The last conversion's time: its log rows written before a wait, and at the end.
    void anchorLastConversion();
    bool live() const;
    void adaptPollInterval(double time);
    double now() const { return parts.clock(); }

    Machine& machine;
    RunParts parts;
    InputLevels levels;
    HeadlessFrontEnd headless;
    FrontEnd& frontEnd;
    double startTime;
    LogKeeper log;
    RollKeeper roll;
    LiveLoop loop;
    Pass nextCall; // when the host has more than the roll to do
    bool inputBringsEvents;
    uint64_t pollInterval;
    double lastPoll; // the wall time of the last poll, headless
    uint64_t marksMade = 0;
    InputEvents inputEvents; // taken at a pass, made, and cleared
    bool outputClosed = false;
    // Sampling timed by the wall clock: when the input hears each conversion, for an input that
    // hears time, and the last conversion, whose time is read when needed for one that does not.
    HeardTimes heard;
    bool inputHearsTime;
    // The last conversion's pass, in a run timed by the wall clock; before the first, pass 0.
    Pass lastConversion = Pass::numbered(0);
    bool levelOnly; // a conversion needs only its level: no log, and emulated time
    // A conversion needs its level and its pass alone: no log, and an input that does not hear
    // time, in a run timed by the wall clock.
    bool levelAndLast;
};
