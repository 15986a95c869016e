#include "host/RecorderRun.h"

#include "app/Startup.h"
#include "host/RecorderHost.h"
#include "host/base/ExitCodes.h"
#include "host/frontend/TerminalFrontEnd.h"
#include "host/frontend/WindowFrontEnd.h"
#include "host/output/SampleLog.h"
#include "host/output/Screenshot.h"
#include "host/sources/SignalSources.h"

#include <memory>
#include <sstream>

namespace {

void prepareStartScreen(VideoAdapter& video, StartScreen screen) {
    if (screen == StartScreen::Suite) {
        video.setMode(graphicsMode640x480);
        video.loadGraphicsFont8x8();
    }
}

// The front end the options ask for: the first of frontEndsToTry that opens, or none for a
// headless run. Where a run that only preferred a window or the terminal goes on headless,
// `notice` says why.
bool openFrontEnd(VideoChoice video, std::unique_ptr<FrontEnd>& frontEnd, FrontEndKind& kind,
                  std::string& notice, std::ostream& err) {
    std::string reasons;
    for (const FrontEndKind candidate : frontEndsToTry(video, onForegroundTerminal())) {
        kind = candidate;
        std::string error;
        if (candidate == FrontEndKind::Headless) {
            if (!reasons.empty())
                notice = "chartrec: " + reasons + "; running headless (--video headless)\n";
            return true;
        }
        if (candidate == FrontEndKind::Window) frontEnd = WindowFrontEnd::open(error);
        if (candidate == FrontEndKind::Terminal) frontEnd = TerminalFrontEnd::open(error);
        if (frontEnd) return true;
        reasons += (reasons.empty() ? "" : "; ") + error;
    }
    err << "chartrec: " << reasons << "; run with --video headless\n";
    return false;
}

// While the terminal shows the recorder, what the run would write to it waits, and is written
// once the terminal is given back, whichever way the run ends.
struct HeldOutput {
    HeldOutput(std::ostream& out, std::ostream& err) : realOut(out), realErr(err) {}
    ~HeldOutput() { release(); }
    HeldOutput(const HeldOutput&) = delete;
    HeldOutput& operator=(const HeldOutput&) = delete;

    std::ostream& out() { return holding ? heldOut : realOut; }
    std::ostream& err() { return holding ? heldErr : realErr; }
    // Closes the front end, then writes what waited.
    void release() {
        frontEnd.reset();
        if (!holding) return;
        holding = false;
        realOut << heldOut.str();
        realOut.flush();
        realErr << heldErr.str();
    }

    std::unique_ptr<FrontEnd> frontEnd;
    bool holding = false;

private:
    std::ostream& realOut;
    std::ostream& realErr;
    std::ostringstream heldOut, heldErr;
};

} // namespace

std::vector<FrontEndKind> frontEndsToTry(VideoChoice video, bool onTerminal) {
    switch (video) {
    case VideoChoice::Window: return {FrontEndKind::Window};
    case VideoChoice::Terminal: return {FrontEndKind::Terminal};
    case VideoChoice::Headless: return {FrontEndKind::Headless};
    case VideoChoice::Auto: break;
    }
    if (onTerminal) return {FrontEndKind::Window, FrontEndKind::Terminal, FrontEndKind::Headless};
    return {FrontEndKind::Window, FrontEndKind::Headless};
}

int runRecorderMachine(const HostOptions& options, const std::string& commandTail,
                       const std::vector<std::string>& environment, std::ostream& out,
                       std::ostream& realErr) {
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
                                     .frontEnd = frontEnd,
                                     .pacer = pacer.get(),
                                     .wallClockInput = options.unpaced,
                                     .keys = options.keys,
                                     .out = &held.out(),
                                     .notices = &err});
        auto module = std::make_unique<Module>(*machine);
        run = runModuleFor(*module, options.samples);
    }
    held.release();
    if (!run.reason.empty()) realErr << "chartrec: " << run.reason << '\n';
    int exitCode = run.exitCode;
    out.flush();
    if (log && !log->finish(error)) {
        realErr << "chartrec: " << error << '\n';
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
