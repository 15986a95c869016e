#pragma once

#include "common/RecorderState.h"
#include "host/LiveRules.h"
#include "host/Pacer.h"
#include "host/base/LogMetadata.h"
#include "host/frontend/FrontEnd.h"
#include "host/options/KeyScript.h"
#include "host/options/MarkScript.h"
#include "host/output/SampleLog.h"
#include "host/roll/RollRecorder.h"
#include "host/roll/RollViewer.h"
#include "host/sources/AnalogInput.h"
#include "platform/Machine.h"

#include <cstdint>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

// What a run is made of, besides the emulated PC.
struct RunParts {
    AnalogInput* input = nullptr; // what the card hears; nothing: silence
    SampleLog* log = nullptr;     // every conversion, when recording
    FrontEnd* frontEnd = nullptr; // nothing: headless
    Pacer* pacer = nullptr;       // nothing: unpaced
    bool wallClockInput = false;  // the input is heard in wall time (unpaced, --rate max)
    std::vector<ScriptedKey> keys;
    std::vector<ScriptedMark> marks;      // event marks due at their passes
    RollRecorder* roll = nullptr;         // the roll, when one is kept
    bool rollRequired = false;            // asked for (--roll): losing it stops the run
    const RecorderState* state = nullptr; // the module's variables: the pen, for the roll
    std::vector<RateChange> rateChanges;  // a replayed run's changes of rate, made again
    std::ostream* out = nullptr;          // what the program writes to its standard output
    std::ostream* notices = nullptr;      // the host's own notices
    std::function<double()> clock; // wall time in seconds; the monotonic clock when not given
    // Keeps the screen where the user finds it, when the front end asks for a screenshot: a file
    // in the current folder, a download in a page. Nothing: the request is ignored.
    std::function<void(const RgbFrame&)> saveScreenshot;
};

// The host's side of a run: the emulated PC's one way out. It feeds the card its input and
// logs each conversion, puts scripted keys in at their pass, stops the run on a signal, and
// keeps a live front end going (events, frames when the screen changed, hotkeys, pacing, pause)
// at every key poll, every wait for a key and every pause of the program.
class RecorderHost final : public MachineHost {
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

private:
    bool live() const;
    // The one loop every wait goes through: until the program may go on (`dueAt` reached, or a
    // key in the buffer when `untilKey`), the front end's events are handled by the rules of
    // `state` and frames shown as the screen changes.
    void serviceUntil(HostState state, double dueAt, bool untilKey);
    void handle(HostState state, std::vector<FrontEndEvent>& events);
    void present(double now);
    void updateTitle(double now);
    void changeRate(double factor);
    void lookAtRoll(Pass pass);
    void addMark(Pass pass, const std::string& text);
    void toggleViewer();
    void moveViewer(const ViewMove& move);
    void setRate(double samplesPerSecond);
    void keepLogCurrent(double time);
    void saveScreenshot();
    void checkStopSignal() const;
    double now() const { return parts.clock(); }

    Machine& machine;
    RunParts parts;
    HeadlessFrontEnd headless;
    FrontEnd& frontEnd;
    size_t nextKey = 0;
    size_t nextRateChange = 0;
    size_t nextMark = 0;
    uint64_t marksMade = 0;
    bool markRoomReported = false;
    Pass nextRollLook = Pass::numbered(1);
    Pass nextCall; // when the host has more than the roll to do
    bool rollFailureReported = false;
    bool viewing = false;
    RollView view;
    RgbFrame viewerFrame;
    uint64_t presentedRoll = UINT64_MAX;
    double logWrittenAt = 0;
    uint64_t pollInterval;
    std::vector<FrontEndEvent> events;
    bool paused = false;
    bool outputClosed = false;
    double startTime = 0;
    double nextFrame = 0, nextEvents = 0, titleTime = 0;
    uint64_t titleSample = 0;
    uint64_t presentedChange = UINT64_MAX;
};
