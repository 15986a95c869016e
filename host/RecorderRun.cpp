#include "host/RecorderRun.h"

#include "app/Startup.h"
#include "host/RecorderHost.h"
#include "host/base/ExitCodes.h"
#include "host/base/Quoting.h"
#include "host/frontend/WindowFrontEnd.h"
#include "host/output/SampleLog.h"
#include "host/output/Screenshot.h"
#include "host/sources/SignalSources.h"

#include <ctime>
#include <memory>
#include <sys/stat.h>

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

// A file the run reads or writes, as far as it already exists.
struct NamedFile {
    const char* role;
    std::string path;
};

bool sameFile(const std::string& a, const std::string& b) {
    struct stat first {
    }, second{};
    return ::stat(a.c_str(), &first) == 0 && ::stat(b.c_str(), &second) == 0 &&
           first.st_dev == second.st_dev && first.st_ino == second.st_ino;
}

// No output may be the input, or another output: the run would destroy it. Checked by what the
// names lead to, so that links and other spellings of one file are caught.
bool outputsAreSafe(const HostOptions& options, std::ostream& err) {
    std::vector<NamedFile> files;
    if (options.input.kind == InputKind::File || options.input.kind == InputKind::Raw)
        files.push_back({"the input", options.input.path});
    if (!options.record.empty()) files.push_back({"--record", options.record});
    if (!options.screenshot.empty()) files.push_back({"--screenshot", options.screenshot});
    for (size_t output = 0; output < files.size(); ++output)
        for (size_t other = 0; other < output; ++other)
            if (std::string(files[output].role) != "the input" &&
                (files[output].path == files[other].path ||
                 sameFile(files[output].path, files[other].path))) {
                err << "chartrec: " << files[output].role << ' ' << inQuotes(files[output].path)
                    << " is " << files[other].role << " too; it would be overwritten\n";
                return false;
            }
    return true;
}

} // namespace

int runRecorderMachine(const HostOptions& options, const std::string& commandTail,
                       const std::vector<std::string>& environment, std::ostream& out,
                       std::ostream& err) {
    if (!outputsAreSafe(options, err)) return exitBadSettings;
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

    // A window is paced unless told otherwise; live capture always, to hear it in real time.
    const bool paced = !options.unpaced && (interactive || source->live);
    std::unique_ptr<Pacer> pacer;
    if (paced) pacer = std::make_unique<Pacer>(rate);
    ModuleRun run;
    {
        RecorderHost host(*machine, {.input = source->input.get(),
                                     .log = log.get(),
                                     .frontEnd = frontEnd.get(),
                                     .pacer = pacer.get(),
                                     .wallClockInput = options.unpaced,
                                     .keys = options.keys,
                                     .rateChanges = rateChanges,
                                     .out = &out,
                                     .notices = &err});
        auto module = std::make_unique<Module>(*machine);
        run = runModuleFor(*module, options.samples);
    }
    if (!run.reason.empty()) err << "chartrec: " << run.reason << '\n';
    int exitCode = run.exitCode;
    out.flush();
    if (log && !log->finish(error)) {
        if (!error.empty()) err << "chartrec: " << error << '\n';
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
