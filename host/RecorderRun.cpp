#include "host/RecorderRun.h"

#include "app/Startup.h"
#include "host/RecorderHost.h"
#include "host/base/ExitCodes.h"
#include "host/base/FileNames.h"
#include "host/base/Quoting.h"
#include "host/frontend/WindowFrontEnd.h"
#include "host/output/SampleLog.h"
#include "host/output/Screenshot.h"
#include "host/roll/RollExport.h"
#include "host/sources/SignalSources.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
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

std::string folderOf(const std::string& path) {
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

// Whether `path` is one of the numbered pages a roll of PNG pages at `roll` writes: in the same
// folder, named as its stem with -NNN.png.
bool isRollPage(const std::string& path, const std::string& roll) {
    const std::string first = rollPageName(roll, 0);
    const size_t stemEnd = first.rfind("-001");
    const std::string stem = first.substr(first.rfind('/') + 1, stemEnd - first.rfind('/') - 1);
    const std::string name = path.substr(path.rfind('/') + 1);
    if (name.size() < stem.size() + 8 || name.compare(0, stem.size() + 1, stem + "-") != 0)
        return false;
    const std::string extension = name.substr(name.size() - 4);
    const std::string digits = name.substr(stem.size() + 1, name.size() - stem.size() - 5);
    if (digits.size() < 3 || !std::all_of(digits.begin(), digits.end(), ::isdigit) ||
        (extension != ".png" && extension != ".PNG"))
        return false;
    char a[PATH_MAX], b[PATH_MAX];
    return ::realpath(folderOf(path).c_str(), a) && ::realpath(folderOf(roll).c_str(), b) &&
           std::string(a) == b;
}

// No output may be the input, or another output: the run would destroy it. Checked by what the
// names lead to, so that links and other spellings of one file are caught.
bool outputsAreSafe(const HostOptions& options, std::ostream& err) {
    std::vector<NamedFile> files;
    if (options.input.kind == InputKind::File || options.input.kind == InputKind::Raw)
        files.push_back({"the input", options.input.path});
    if (!options.record.empty()) files.push_back({"--record", options.record});
    if (!options.screenshot.empty()) files.push_back({"--screenshot", options.screenshot});
    const bool rollPages = !options.roll.empty() && options.rollForm == RollForm::Pages &&
                           lowerExtension(options.roll) == ".png";
    if (rollPages) {
        for (const NamedFile& file : files)
            if (isRollPage(file.path, options.roll)) {
                err << "chartrec: --roll " << inQuotes(options.roll) << " writes its pages as "
                    << inQuotes(rollPageName(options.roll, 0)) << " and on, and " << file.role
                    << ' ' << inQuotes(file.path) << " is one of them\n";
                return false;
            }
    } else if (!options.roll.empty()) {
        files.push_back({"--roll", options.roll});
    }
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
    const std::time_t started = std::time(nullptr);
    std::unique_ptr<SampleLog> log;
    if (!options.record.empty()) {
        log = openSampleLog(options.record, rate, started, error);
        if (!log) {
            err << "chartrec: " << error << '\n';
            return exitBadSettings;
        }
    }

    // The roll: asked for, or kept for the window's viewer, in the roll's folder or the
    // temporary one.
    std::unique_ptr<RollRecorder> roll;
    if (!options.roll.empty() || interactive) {
        roll = std::make_unique<RollRecorder>();
        const char* temporary = std::getenv("TMPDIR");
        const std::string folder = !options.roll.empty()     ? folderOf(options.roll)
                                   : temporary && *temporary ? temporary
                                                             : "/tmp";
        if (!roll->open(folder, error)) {
            err << "chartrec: " << error << '\n';
            if (!options.roll.empty()) return exitBadSettings;
            roll.reset(); // only the viewer goes without
        }
    }
    if (roll) {
        RollFacts& facts = roll->facts();
        facts.samplesPerSecond = rate;
        // A replayed log's roll is the roll of its run: its start and its marks.
        facts.start = source->recorded && !source->recorded->start.empty() ? source->recorded->start
                                                                           : isoLocalTime(started);
    }
    std::vector<ScriptedMark> marks = options.marks;
    if (source->recorded)
        for (const LoggedMark& mark : source->recorded->marks)
            marks.push_back({mark.sample + 1, mark.text});
    std::stable_sort(marks.begin(), marks.end(),
                     [](const ScriptedMark& a, const ScriptedMark& b) { return a.pass < b.pass; });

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
        auto module = std::make_unique<Module>(*machine);
        RecorderHost host(*machine, {.input = source->input.get(),
                                     .log = log.get(),
                                     .frontEnd = frontEnd.get(),
                                     .pacer = pacer.get(),
                                     .wallClockInput = options.unpaced,
                                     .keys = options.keys,
                                     .marks = std::move(marks),
                                     .roll = roll.get(),
                                     .rollRequired = !options.roll.empty(),
                                     .state = &module->state,
                                     .rateChanges = rateChanges,
                                     .out = &out,
                                     .notices = &err});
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
    // Last, as it may take longest: the roll, however the run ended.
    if (roll && !options.roll.empty() &&
        !exportRoll(roll->store(), roll->facts(),
                    {options.roll, options.rollForm, options.rollRowSeconds}, error)) {
        err << "chartrec: " << error << '\n';
        if (exitCode == 0) exitCode = exitHostFailure;
    }
    return exitCode;
}
