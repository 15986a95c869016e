#pragma once

#include "app/Startup.h"
#include "host/RunProgress.h"
#include "host/base/RunFacts.h"
#include "host/frontend/FrontEnd.h"
#include "host/options/MachineOptions.h"
#include "host/output/SampleLog.h"
#include "host/publish/SamplePublisher.h"
#include "host/roll/RollFollower.h"
#include "host/roll/RollRecorder.h"
#include "host/sources/AnalogInput.h"
#include "platform/Machine.h"

#include <ctime>
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

// What one side of a run gives it, the desktop or the page: its input, its front end, the
// module's command tail and environment, where text goes and how a screenshot is kept.
struct RunSide {
    AnalogInput* input = nullptr;         // nothing: silence
    bool liveInput = false;               // hears the real world: paced to real time
    const RunFacts* recorded = nullptr;   // a replayed log's account of its run
    SamplePublisher* publisher = nullptr; // where the samples are sent as they are taken
    FrontEnd* frontEnd = nullptr;         // nothing: headless
    std::string commandTail;
    std::vector<std::string> environment;
    std::ostream* out = nullptr;     // what the module writes to its standard output
    std::ostream* notices = nullptr; // the host's own notices
    RunProgress* progress = nullptr; // where the run shows how far it is; nothing: nowhere
    // Keeps the screen where the user finds it, when the front end asks for a screenshot.
    std::function<void(const RgbFrame&)> saveScreenshot;
};

// The set-up the desktop's runs and the page's share: from the options and what the side gives,
// the rate the run starts at and what a replayed log makes again, the emulated PC, the module,
// the pace, the roll's account of the run and the host between them all. Made before the outputs,
// so that the side opens them at the run's rate and start.
class RunSetup {
public:
    RunSetup(const MachineOptions& options, RunSide side);

    // A log of ours replays at its own rate, unless --rate says otherwise.
    double samplesPerSecond() const { return rate; }
    // The run's wall-clock start.
    std::time_t started() const { return startedAt; }
    // How its log is timed: unpaced (--rate max), by the wall clock.
    LogTimes logTimes() const { return options.unpaced ? LogTimes::WallClock : LogTimes::Emulated; }
    // Whether its samples are taken in real time (unpaced, or paced to a front end or live
    // capture), and so timed by the wall clock's readings.
    bool takenInRealTime() const { return options.unpaced || interactive() || side.liveInput; }
    // Runs the module until it ends. The log and the roll, where the side keeps them (nothing:
    // none), follow the run; losing a `rollRequired` roll stops it. `follower` is told of the
    // roll's paper as it comes; `segments`, the log in files cut by the wall clock.
    ModuleRun run(SampleLog* log, RollRecorder* roll, bool rollRequired,
                  RollFollower* follower = nullptr, SampleLog* segments = nullptr);
    // The emulated PC, as the run left it.
    const Machine& machine() const { return *pc; }

private:
    bool interactive() const { return side.frontEnd && side.frontEnd->interactive(); }

    MachineOptions options;
    RunSide side;
    std::time_t startedAt;
    double rate;
    std::vector<RateChange> rateChanges; // a replayed log's, made again at its own rate
    std::unique_ptr<Machine> pc;
};
