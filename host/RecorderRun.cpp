#include "host/RecorderRun.h"

#include "app/Startup.h"
#include "host/FrontEndChoice.h"
#include "host/RecorderHost.h"
#include "host/RunFiles.h"
#include "host/base/ExitCodes.h"
#include "host/output/SampleLog.h"
#include "host/output/Screenshot.h"
#include "host/sources/SignalSources.h"

#include <ctime>
#include <memory>

namespace {

void prepareStartScreen(VideoAdapter& video, StartScreen screen) {
    if (screen == StartScreen::Suite) {
        video.setMode(graphicsMode640x480);
        video.loadGraphicsFont8x8();
    }
}

} // namespace

int runRecorderMachine(const HostOptions& options, const std::string& commandTail,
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
    std::unique_ptr<SampleLog> log;
    if (!options.record.empty()) {
        log = openSampleLog(options.record, rate, std::time(nullptr), error);
        if (!log) {
            err << "chartrec: " << error << '\n';
            return exitBadSettings;
        }
    }

    MachineConfig config;
    config.adapter = options.adapter;
    config.soundCardBase = options.cardBase;
    config.samplesPerSecond = rate;
    config.commandTail = commandTail;
    config.environment = environment;
    auto machine = std::make_unique<Machine>(config);
    prepareStartScreen(machine->video, options.screen);
    // Nobody at the keyboard of a headless run: it counts as redirected.
    machine->dos.setRedirection(!interactive, !interactive);

    // A front end is paced unless told otherwise; live capture always, to hear it in real time.
    const bool paced = !options.unpaced && (interactive || source->live);
    std::unique_ptr<Pacer> pacer;
    if (paced) pacer = std::make_unique<Pacer>(rate);
    ModuleRun run;
    {
        RecorderHost host(*machine, {.input = source->input.get(),
                                     .log = log.get(),
                                     .frontEnd = frontEnd,
                                     .pacer = pacer.get(),
                                     .wallClockInput = options.unpaced,
                                     .keys = options.keys,
                                     .rateChanges = rateChanges,
                                     .out = &held.out(),
                                     .notices = &err,
                                     .saveScreenshot = [&err](const RgbFrame& frame) {
                                         saveDatedScreenshot(frame, &err);
                                     }});
        auto module = std::make_unique<Module>(*machine);
        run = runModuleFor(*module, options.samples);
    }
    held.release();
    if (!run.reason.empty()) realErr << "chartrec: " << run.reason << '\n';
    int exitCode = run.exitCode;
    out.flush();
    if (log && !log->finish(error)) {
        if (!error.empty()) realErr << "chartrec: " << error << '\n';
        if (exitCode == 0) exitCode = exitHostFailure;
    }
    if (!options.screenshot.empty()) {
        RgbFrame frame;
        machine->video.render(frame);
        if (!writeScreenshot(frame, options.screenshot, error)) {
            realErr << "chartrec: " << error << '\n';
            if (exitCode == 0) exitCode = exitHostFailure;
        }
    }
    return exitCode;
}
