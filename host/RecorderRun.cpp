#include "host/RecorderRun.h"

#include "host/FrontEndChoice.h"
#include "host/RestartPaper.h"
#include "host/RunFiles.h"
#include "host/RunProgress.h"
#include "host/RunSetup.h"
#include "host/base/Durations.h"
#include "host/base/ExitCodes.h"
#include "host/base/FileNames.h"
#include "host/base/Quoting.h"
#include "host/base/Signals.h"
#include "host/output/RecordSegments.h"
#include "host/output/SampleLog.h"
#include "host/output/Screenshot.h"
#include "host/publish/MqttPublisher.h"
#include "host/roll/DayPage.h"
#include "host/roll/DayPages.h"
#include "host/roll/ExportWatch.h"
#include "host/roll/RollExport.h"
#include "host/sources/SignalSources.h"

#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <sys/ioctl.h>
#include <unistd.h>

namespace {

// The roll: asked for, drawn on the day's pages, or kept for an interactive front end's viewer,
// in the roll's folder, the pages' (a station's days of it are better on its disk than in a
// temporary folder in memory) or the temporary one. False when one was asked for and cannot be
// kept.
bool openRoll(const MachineOptions& options, bool interactive, std::unique_ptr<RollRecorder>& roll,
              std::ostream& err) {
    const bool pages = !options.pages.folder.empty();
    if (options.roll.empty() && !pages && !interactive) return true;
    roll = std::make_unique<RollRecorder>();
    const char* temporary = std::getenv("TMPDIR");
    const std::string folder = !options.roll.empty()     ? folderOf(options.roll)
                               : pages                   ? options.pages.folder
                               : temporary && *temporary ? temporary
                                                         : "/tmp";
    std::string error;
    if (roll->open(folder, error)) return true;
    err << "chartrec: " << error << '\n';
    roll.reset(); // without --roll or the pages, only the viewer goes without
    return options.roll.empty() && !pages;
}

// Writes the roll asked for and says in one line what came of it; a stop asked for after the
// `requestsBefore` the run had seen ends the writing, with that signal's exit code. Where the
// roll's store failed (`cutShort`, which `reason` says), the line says so too.
void writeRoll(const RollRecorder& roll, const MachineOptions& options, int requestsBefore,
               const std::string& reason, std::ostream& err, int& exitCode) {
    const bool cutShort = roll.failed();
    std::string message;
    ExportOutcome outcome;
    {
        ExportWatch watch(err, ::isatty(STDERR_FILENO) == 1,
                          "writing the roll " + inQuotes(options.roll), requestsBefore);
        outcome =
            exportRoll(roll.store(), roll.facts(),
                       {options.roll, options.rollForm, options.rollRowSeconds}, watch, message);
    }
    if (cutShort && outcome == ExportOutcome::Failed) {
        err << "chartrec: keeping the roll failed: " << roll.store().failure()
            << "; nor can what it kept be written: " << message << '\n';
    } else if (outcome == ExportOutcome::Stopped) {
        const int signal = pendingStopSignal();
        if (cutShort) err << "chartrec: " << reason << '\n';
        err << "chartrec: writing the roll was stopped by signal " << signal << " ("
            << strsignal(signal) << "); " << message << '\n';
        exitCode = exitSignalBase + signal;
        return;
    } else {
        if (cutShort) err << "chartrec: " << reason << '\n';
        err << "chartrec: " << message << '\n';
    }
    if (outcome == ExportOutcome::Failed && exitCode == 0) exitCode = exitHostFailure;
}

// The clock the roll's times keep: a replayed log's own, or the wall's through the time anchors
// of a run timed by the wall clock, at the wall's pace where the run is paced, and otherwise
// ahead of any clock.
PaperClock paperClock(const MachineOptions& options, bool replayed, bool live, bool interactive) {
    const bool paced = !options.unpaced && (live || interactive);
    if (!replayed && options.unpaced) return PaperClock::Anchored;
    return paced ? PaperClock::Paced : PaperClock::Emulated;
}

constexpr double publishEndWaitSeconds = 10; // for the broker to take what still waits

// The publisher of --publish, with the broker's credentials from their file or the environment;
// nothing, with the reason on `err`, when they or the broker's settings cannot be used.
std::unique_ptr<MqttPublisher> openPublisher(const MachineOptions& options, std::ostream& err) {
    BrokerSettings settings{
        .address = *options.publish, .credentials = {}, .caFile = options.brokerCa};
    std::string error;
    std::unique_ptr<MqttPublisher> publisher;
    if (readBrokerCredentials(options.brokerCredentials, std::getenv, settings.credentials, error))
        publisher = MqttPublisher::open(settings, error);
    if (!publisher) err << "chartrec: --publish: " << error << '\n';
    return publisher;
}

// The terminal's width in columns where standard error is one; 0 when it is not, or says none.
size_t errTerminalColumns() {
    winsize size{};
    if (::ioctl(STDERR_FILENO, TIOCGWINSZ, &size) != 0) return 0;
    return size.ws_col;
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
    FrontEnd* frontEnd = held.frontEnd.get();
    const bool interactive = frontEnd && frontEnd->interactive();
    // A headless run shows how far it is where standard error is a terminal, and its notices
    // take that line away first.
    std::optional<RunProgress> progress;
    if (kind == FrontEndKind::Headless && ::isatty(STDERR_FILENO) == 1)
        progress.emplace(held.err(), options.length, errTerminalColumns());
    std::ostream& err = progress ? progress->notices() : held.err();
    std::string error;
    SourceContext context{.stopAtFileEnd = !interactive && !options.length,
                          .notices = &err,
                          .brokerCredentials = options.brokerCredentials,
                          .brokerCa = options.brokerCa};
    auto source = openSignalSource(options.input, context, error);
    if (!source) {
        err << "chartrec: " << error << '\n';
        return exitBadSettings;
    }
    err << headlessNotice;

    // Made before the run, as the input is: a broker's settings that cannot be used stop it
    // before it starts.
    std::unique_ptr<MqttPublisher> publisher;
    if (options.publish && !(publisher = openPublisher(options, err))) return exitBadSettings;
    // A station started again draws the day's page with the paper of its record from earlier
    // that day, replayed before its own run starts, so that the run's start is its own.
    // Started after a midnight its last run did not reach, it first closes the day before's page.
    std::optional<EarlierPaper> earlier, dayBefore;
    if (!options.pages.folder.empty() && options.segmented && !source->recorded) {
        const std::time_t now = std::time(nullptr);
        if (dayBeforeLeftOpen(options, now))
            dayBefore = replayEarlierPaper(options, now - daySeconds, commandTail, environment, err,
                                           EarlierDay::DayBefore);
        earlier =
            replayEarlierPaper(options, now, commandTail, environment, err, EarlierDay::Today);
    }
    RunSetup setup(options, {.input = source->input.get(),
                             .liveInput = source->live,
                             .recorded = source->recorded ? &*source->recorded : nullptr,
                             .publisher = publisher.get(),
                             .frontEnd = frontEnd,
                             .commandTail = commandTail,
                             .environment = environment,
                             .out = &held.out(),
                             .notices = &err,
                             .progress = progress ? &*progress : nullptr,
                             .saveScreenshot = [&err](const RgbFrame& frame) {
                                 saveDatedScreenshot(frame, &err);
                             }});
    // Everything that can fail to start has started: only now are the outputs made.
    std::unique_ptr<SampleLog> log;
    if (!options.record.empty()) {
        log = openSampleLog(options.record, setup.samplesPerSecond(), setup.started(),
                            setup.logTimes(), error);
        if (!log) {
            err << "chartrec: " << error << '\n';
            return exitBadSettings;
        }
    }
    std::unique_ptr<RecordSegments> segments;
    if (options.segmented) {
        segments = RecordSegments::open(*options.segmented, setup.samplesPerSecond(),
                                        double(setup.started()), setup.logTimes(),
                                        setup.takenInRealTime(), error);
        if (!segments) {
            err << "chartrec: " << error << '\n';
            return exitBadSettings;
        }
    }
    std::unique_ptr<RollRecorder> roll;
    if (!openRoll(options, interactive, roll, err)) return exitBadSettings;
    std::optional<DayPages> pages;
    if (!options.pages.folder.empty())
        pages.emplace(options.pages,
                      paperClock(options, source->recorded.has_value(), source->live, interactive),
                      err, kind != FrontEndKind::Terminal);
    if (pages && dayBefore) pages->closeBefore(std::move(dayBefore->roll));
    dayBefore.reset();
    if (pages && earlier) {
        markGapBefore(*earlier, double(setup.started()));
        pages->drawBefore(std::move(earlier->roll));
    }
    const ModuleRun run = setup.run(log.get(), roll.get(), !options.roll.empty(),
                                    pages ? &*pages : nullptr, segments.get());
    const int stopRequests = stopRequestCount();
    if (progress) progress->clear();
    held.release();
    // A roll cut short says so with what came of writing it.
    const bool rollCutShort = roll && roll->failed() && !options.roll.empty();
    if (!run.reason.empty() && !rollCutShort) realErr << "chartrec: " << run.reason << '\n';
    int exitCode = run.exitCode;
    out.flush();
    if (publisher) publisher->finish(realErr, publishEndWaitSeconds);
    const auto failed = [&](const std::string& message) {
        if (!message.empty()) realErr << "chartrec: " << message << '\n';
        if (exitCode == 0) exitCode = exitHostFailure;
    };
    // Each file the run wrote says what it holds, in the roll's words.
    if (log && !log->finish(error)) {
        failed(error);
    } else if (log) {
        const LogExtent extent = log->extent();
        realErr << "chartrec: log written: " << inQuotes(options.record) << ", " << extent.samples
                << (extent.samples == 1 ? " sample, " : " samples, ")
                << durationText(extent.seconds) << '\n';
    }
    if (segments && !segments->finish(error)) {
        failed(error);
    } else if (segments) {
        const SegmentsWritten written = segments->written();
        realErr << "chartrec: record written: " << inQuotes(options.segmented->folder) << ", "
                << written.files << (written.files == 1 ? " file, " : " files, ")
                << written.extent.samples
                << (written.extent.samples == 1 ? " sample, " : " samples, ")
                << durationText(written.extent.seconds) << '\n';
    }
    if (!options.screenshot.empty()) {
        RgbFrame frame;
        setup.machine().video.render(frame);
        if (!writeScreenshot(frame, options.screenshot, error))
            failed(error);
        else
            realErr << "chartrec: screenshot written: " << inQuotes(options.screenshot) << ", "
                    << frame.width << "x" << frame.height << '\n';
    }
    if (pages && !pages->finish(roll->store(), roll->facts(), realErr)) failed({});
    // Last, as it may take longest: the roll, however the run ended.
    if (roll && !options.roll.empty())
        writeRoll(*roll, options, stopRequests, run.reason, realErr, exitCode);
    return exitCode;
}
