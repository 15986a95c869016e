#include "host/RecorderRun.h"

#include "app/Startup.h"
#include "host/FrontEndChoice.h"
#include "host/MachineSetup.h"
#include "host/RecorderHost.h"
#include "host/RunFiles.h"
#include "host/base/ExitCodes.h"
#include "host/base/FileNames.h"
#include "host/output/SampleLog.h"
#include "host/output/Screenshot.h"
#include "host/roll/RollExport.h"
#include "host/sources/SignalSources.h"

#include <cstdlib>
#include <ctime>
#include <memory>

namespace {

// The roll: asked for, or kept for an interactive front end's viewer, in the roll's folder or
// the temporary one. False when one was asked for and cannot be kept.
bool openRoll(const MachineOptions& options, bool interactive, std::unique_ptr<RollRecorder>& roll,
              std::ostream& err) {
    if (options.roll.empty() && !interactive) return true;
    roll = std::make_unique<RollRecorder>();
    const char* temporary = std::getenv("TMPDIR");
    const std::string folder = !options.roll.empty()     ? folderOf(options.roll)
                               : temporary && *temporary ? temporary
                                                         : "/tmp";
    std::string error;
    if (roll->open(folder, error)) return true;
    err << "chartrec: " << error << '\n';
    roll.reset(); // without --roll, only the viewer goes without
    return options.roll.empty();
}

// Scripted marks, and a replayed log's own (the host puts them in pass order).
std::vector<ScriptedMark> marksFor(const MachineOptions& options, const OpenedSource& source) {
    std::vector<ScriptedMark> marks = options.marks;
    if (source.recorded)
        for (const RunMark& mark : source.recorded->marks)
            marks.push_back({mark.pass, mark.text});
    return marks;
}

} // namespace

int runRecorderMachine(const MachineOptions& options, const std::string& commandTail,
                       const std::vector<std::string>& environment, std::ostream& out,
                       std::ostream& realErr) {
    if (!outputsAreSafe(options, realErr)) return exitBadSettings;
    HeldOutput held(out, realErr);
    FrontEndKind kind = FrontEndKind::Headless;
    std::string headlessNotice;
    if (!openFrontEnd(options.video, held.frontEnd, kind, headlessNotice, realErr))
        return exitBadSettings;
    held.holding = kind == FrontEndKind::Terminal;
    std::ostream& err = held.err();
    FrontEnd* frontEnd = held.frontEnd.get();
    const bool interactive = frontEnd && frontEnd->interactive();
    std::string error;
    SourceContext context{.stopAtFileEnd = !interactive && !options.samples, .notices = &err};
    auto source = openSignalSource(options.input, context, error);
    if (!source) {
        err << "chartrec: " << error << '\n';
        return exitBadSettings;
    }
    err << headlessNotice;

    // A log of ours replays at its own rate, changes included, unless told otherwise.
    double rate = options.samplesPerSecond;
    std::vector<RateChange> rateChanges;
    if (source->recorded && !options.rateGiven) rate = source->recorded->samplesPerSecond;
    if (source->recorded && rate == source->recorded->samplesPerSecond)
        rateChanges = source->recorded->rateChanges;

    // Everything that can fail to start has started: only now are the outputs made.
    const std::time_t started = std::time(nullptr);
    std::unique_ptr<SampleLog> log;
    if (!options.record.empty()) {
        log = openSampleLog(options.record, rate, started, error);
        if (!log) {
            err << "chartrec: " << error << '\n';
            return exitBadSettings;
        }
    }
    std::unique_ptr<RollRecorder> roll;
    if (!openRoll(options, interactive, roll, err)) return exitBadSettings;
    if (roll) {
        RollFacts& facts = roll->facts();
        facts.run.samplesPerSecond = rate;
        // A replayed log's roll is the roll of its run: its start and its marks.
        facts.run.start = source->recorded && !source->recorded->start.empty()
                              ? source->recorded->start
                              : isoLocalTime(started);
    }

    auto machine = makeMachine(options, rate, commandTail, environment);
    // Nobody at the keyboard of a headless run: it counts as redirected.
    machine->dos.setRedirection(!interactive, !interactive);

    // A front end is paced unless told otherwise; live capture always, to hear it in real time.
    const bool paced = !options.unpaced && (interactive || source->live);
    std::unique_ptr<Pacer> pacer;
    if (paced) pacer = std::make_unique<Pacer>(rate);
    ModuleRun run;
    {
        auto module = std::make_unique<Module>(*machine);
        RecorderHost host(*machine, {.input = source->input.get(),
                                     .log = log.get(),
                                     .frontEnd = frontEnd,
                                     .pacer = pacer.get(),
                                     .wallClockInput = options.unpaced,
                                     .keys = options.keys,
                                     .marks = marksFor(options, *source),
                                     .roll = roll.get(),
                                     .rollRequired = !options.roll.empty(),
                                     .state = &module->state,
                                     .rateChanges = rateChanges,
                                     .out = &held.out(),
                                     .notices = &err,
                                     .saveScreenshot = [&err](const RgbFrame& frame) {
                                         saveDatedScreenshot(frame, &err);
                                     }});
        run = runModuleFor(*module, options.samples);
    }
    held.release();
    if (!run.reason.empty()) realErr << "chartrec: " << run.reason << '\n';
    int exitCode = run.exitCode;
    out.flush();
    const auto failed = [&](const std::string& message) {
        if (!message.empty()) realErr << "chartrec: " << message << '\n';
        if (exitCode == 0) exitCode = exitHostFailure;
    };
    if (log && !log->finish(error)) failed(error);
    if (!options.screenshot.empty()) {
        RgbFrame frame;
        machine->video.render(frame);
        if (!writeScreenshot(frame, options.screenshot, error)) failed(error);
    }
    // Last, as it may take longest: the roll, however the run ended.
    if (roll && !options.roll.empty() &&
        !exportRoll(roll->store(), roll->facts(),
                    {options.roll, options.rollForm, options.rollRowSeconds}, error))
        failed(error);
    return exitCode;
}
