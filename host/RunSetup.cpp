#include "host/RunSetup.h"

#include "host/MachineSetup.h"
#include "host/Pacer.h"
#include "host/RecorderHost.h"
#include "host/base/LogMetadata.h"

RunSetup::RunSetup(const MachineOptions& runOptions, RunSide runSide)
    : options(runOptions), side(std::move(runSide)), startedAt(std::time(nullptr)),
      rate(side.recorded && !options.rateGiven ? side.recorded->samplesPerSecond
                                               : options.samplesPerSecond) {
    // A log's changes of rate are its own rate's: made again only at it.
    if (side.recorded && rate == side.recorded->samplesPerSecond)
        rateChanges = side.recorded->rateChanges;
    pc = makeMachine(options, rate, side.commandTail, side.environment);
    // Nobody at the keyboard of a headless run: it counts as redirected.
    pc->dos.setRedirection(!interactive(), !interactive());
}

ModuleRun RunSetup::run(SampleLog* log, RollRecorder* roll, bool rollRequired,
                        RollFollower* follower, SampleLog* segments) {
    if (roll) {
        RunFacts& facts = roll->facts().run;
        facts.samplesPerSecond = rate;
        // A replayed log's roll is the roll of its run: its start, its marks and its times.
        facts.start = side.recorded && !side.recorded->start.empty() ? side.recorded->start
                                                                     : isoLocalTime(startedAt);
        // A log taken in real time is timed by the wall clock it kept; a paced one, by the UTC
        // anchors alone, as its roll was while it ran.
        if (side.recorded) {
            const bool paced = side.recorded->times.empty();
            facts.times = paced ? wallClockRunTimes(*side.recorded) : side.recorded->times;
            roll->facts().pacedPastAnchors = paced && !facts.times.empty();
        }
    }
    std::vector<ScriptedMark> marks = options.marks;
    if (side.recorded)
        for (const RunMark& mark : side.recorded->marks)
            marks.push_back({mark.pass, mark.text});
    // A front end is paced unless told otherwise; live capture always, to hear it in real time.
    std::unique_ptr<Pacer> pacer;
    if (!options.unpaced && (interactive() || side.liveInput))
        pacer = std::make_unique<Pacer>(rate);
    // A time's end is the clock's own, through every change of rate; an unpaced run's is the
    // wall clock's, read at the polls.
    std::optional<uint64_t> samples;
    std::optional<double> wallSeconds;
    if (options.length) {
        if (const auto* count = std::get_if<SampleCount>(&*options.length))
            samples = count->samples;
        else if (options.unpaced)
            wallSeconds = std::get<RunDuration>(*options.length).seconds;
        else
            pc->clock.stopAt(std::get<RunDuration>(*options.length).seconds);
    }
    auto module = std::make_unique<Module>(*pc);
    RecorderHost host(*pc, {.input = side.input,
                            .log = log,
                            .publisher = side.publisher,
                            .segments = segments,
                            .frontEnd = side.frontEnd,
                            .pacer = pacer.get(),
                            .wallClock = options.unpaced,
                            .wallSeconds = wallSeconds,
                            .rollTimesGiven = side.recorded != nullptr,
                            .script = RunScript(options.keys, std::move(marks), rateChanges),
                            .roll = roll,
                            .rollRequired = rollRequired,
                            .rollFollower = follower,
                            .state = &module->state,
                            .out = side.out,
                            .notices = side.notices,
                            .progress = side.progress,
                            .saveScreenshot = side.saveScreenshot});
    const ModuleRun ended = runModuleFor(*module, samples);
    if (side.notices) *side.notices << host.script().notMadeNotice();
    return ended;
}
