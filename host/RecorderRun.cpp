#include "host/RecorderRun.h"

#include "app/Startup.h"
#include "host/RecorderHost.h"
#include "host/base/ExitCodes.h"
#include "host/frontend/WindowFrontEnd.h"
#include "host/output/SampleLog.h"
#include "host/output/Screenshot.h"
#include "host/sources/SignalSources.h"

#include <memory>

namespace {

void prepareStartScreen(VideoAdapter& video, StartScreen screen) {
    if (screen == StartScreen::Suite) {
        video.setMode(graphicsMode640x480);
        video.loadGraphicsFont8x8();
    }
}

// The front end the options ask for: a window, or none for a headless run. Without a display
// a run that only preferred a window goes on headless; `notice` then says why.
bool openFrontEnd(VideoChoice video, std::unique_ptr<FrontEnd>& frontEnd, std::string& notice,
                  std::ostream& err) {
    if (video == VideoChoice::Headless) return true;
    std::string error;
    if (auto window = WindowFrontEnd::open(error)) {
        frontEnd = std::move(window);
        return true;
    }
    if (video == VideoChoice::Window) {
        err << "chartrec: " << error << "; run with --video headless\n";
        return false;
    }
    notice = "chartrec: " + error + "; running headless (--video headless)\n";
    return true;
}

} // namespace

int runRecorderMachine(const HostOptions& options, const std::string& commandTail,
                       const std::vector<std::string>& environment, std::ostream& out,
                       std::ostream& err) {
    std::unique_ptr<FrontEnd> frontEnd;
    std::string headlessNotice;
    if (!openFrontEnd(options.video, frontEnd, headlessNotice, err)) return exitBadSettings;
    const bool interactive = frontEnd && frontEnd->interactive();
    std::string error;
    SourceContext context{.stopAtFileEnd = !interactive && !options.samples, .notices = &err};
    auto source = openSignalSource(options.input, context, error);
    if (!source) {
        err << "chartrec: " << error << '\n';
        return exitBadSettings;
    }
    err << headlessNotice;
    std::unique_ptr<SampleLog> log;
    if (!options.record.empty()) {
        log = openSampleLog(options.record, options.samplesPerSecond, error);
        if (!log) {
            err << "chartrec: " << error << '\n';
            return exitBadSettings;
        }
    }

    MachineConfig config;
    config.adapter = options.adapter;
    config.soundCardBase = options.cardBase;
    config.samplesPerSecond = options.samplesPerSecond;
    config.commandTail = commandTail;
    config.environment = environment;
    auto machine = std::make_unique<Machine>(config);
    prepareStartScreen(machine->video, options.screen);
    // Nobody at the keyboard of a headless run: it counts as redirected.
    machine->dos.setRedirection(!interactive, !interactive);

    // A window is paced unless told otherwise; live capture always, to hear it in real time.
    const bool paced = !options.unpaced && (interactive || source->live);
    std::unique_ptr<Pacer> pacer;
    if (paced) pacer = std::make_unique<Pacer>(options.samplesPerSecond);
    ModuleRun run;
    {
        RecorderHost host(*machine, {.input = source->input.get(),
                                     .log = log.get(),
                                     .frontEnd = frontEnd.get(),
                                     .pacer = pacer.get(),
                                     .wallClockInput = options.unpaced,
                                     .keys = options.keys,
                                     .out = &out,
                                     .notices = &err,
                                     .saveScreenshot = [&err](const RgbFrame& frame) {
                                         saveDatedScreenshot(frame, &err);
                                     }});
        auto module = std::make_unique<Module>(*machine);
        run = runModuleFor(*module, options.samples);
    }
    if (!run.reason.empty()) err << "chartrec: " << run.reason << '\n';
    int exitCode = run.exitCode;
    out.flush();
    if (log && !log->finish(error)) {
        err << "chartrec: " << error << '\n';
        if (exitCode == 0) exitCode = exitHostFailure;
    }
    if (!options.screenshot.empty()) {
        RgbFrame frame;
        machine->video.render(frame);
        if (!writeScreenshot(frame, options.screenshot, error)) {
            err << "chartrec: " << error << '\n';
            if (exitCode == 0) exitCode = exitHostFailure;
        }
    }
    return exitCode;
}
