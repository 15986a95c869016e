/*
 * Draws day pages in forked children, one at a time, while the recording goes on. Each new paper
 * time goes through the schedule; closings queue up and an update is a single flag, and both wait
 * for the child slot to be free. A child reports each file by a line on its pipe, which is read
 * once the child has ended; a written file's path then goes to the page command. `finish` empties
 * the queue, draws the current day and sums up.
 */
#include "host/roll/DayPages.h"

#include "host/base/LogMetadata.h"
#include "host/base/Quoting.h"
#include "host/base/Signals.h"
#include "host/roll/CairoPage.h"
#include "host/roll/ChildChannel.h"
#include "host/roll/DayPage.h"
#include "host/roll/PageGeometry.h"
#include "host/roll/SvgPage.h"
#include "host/roll/WholeFile.h"

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <span>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

// What the child tells, a line a file: W and its path once named, F and why it was not.
constexpr char writtenTag = 'W', failedTag = 'F';
constexpr double commandsGraceSeconds = 5;

// The file gets its name only after the writer succeeded and the stream shows no failure; on any
// earlier return the name is not given.
bool writeFile(const PageDrawing& drawing, const std::string& extension, double height,
               const std::string& path, std::string& why) {
    WholeFile file(path);
    if (!file.open(why)) return false;
    const bool written =
        extension == ".pdf" ? writePdfDrawing(drawing, sheet::width, height, "chartrec day's page",
                                              file.stream(), why)
        : extension == ".png"
            ? writePngDrawing(drawing, sheet::width, height, true, file.stream(), why)
            : writeSvgPage(drawing, sheet::width, height, file.stream(), why);
    // The stream's own failure replaces the writer's reason.
    if (!file.writeFailure().empty()) why = file.writeFailure();
    return written && file.writeFailure().empty() && file.name(why);
}

// The child: draws the page from its copy of the roll, writes each file, tells, and ends without
// running anything of its parent's on the way out.
[[noreturn]] void drawInChild(std::span<const DayPaper> papers, const DayPagesSetting& setting,
                              const DayPageMoment& moment, int channel, pid_t parent) {
    // Ended with its parent, and by it alone: the stop signals are the parent's to act on.
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    // Catches a parent that ended between the fork and the prctl, whose death would no longer be
    // signalled.
    if (::getppid() != parent) ::_exit(1);
    for (const int signal : stopSignals)
        std::signal(signal, SIG_IGN);
    CairoTextWidth measure;
    // Captured by reference: a std::function needs a copyable callable, and the measurer with its
    // cache cannot be copied.
    const TextWidth width = [&](const std::string& text, double size, bool bold) {
        return measure(text, size, bold);
    };
    PageDrawing drawing;
    const bool readable = drawDayPage(drawing, papers, moment, width);
    const std::string stem = setting.folder + "/" + utcDateOf(moment.midnight);
    for (const std::string& extension : setting.extensions) {
        const std::string path = stem + extension;
        // This reason stands when the roll was unreadable, since `writeFile` is then not called
        // and each extension reports a failure.
        std::string why = "the roll's temporary file cannot be read";
        if (readable && writeFile(drawing, extension, dayPageHeight(moment.rowSeconds), path, why))
            sendAll(channel, std::string(1, writtenTag) + path + '\n');
        else
            sendAll(channel, std::string(1, failedTag) + "cannot write the day's page " +
                                 inQuotes(path) + ": " + why + '\n');
    }
    ::_exit(0);
}

} // namespace

DayPages::DayPages(DayPagesSetting pages, PaperClock paperClock, std::ostream& noticeStream,
                   bool commandsPrint)
    : setting(std::move(pages)), clock(paperClock), notices(&noticeStream),
      schedule(setting.everySeconds), command(setting.onPage, noticeStream, commandsPrint) {}

// Killed first, so that the wait does not last as long as the drawing; the wait then reaps the
// child and closes its pipe.
DayPages::~DayPages() {
    if (!child) return;
    ::kill(child->pid, SIGKILL);
    waitForDrawing();
}

// Paper with no known time belongs to no day and is dropped. Otherwise it is kept, filed under the
// day of its newest column, for `draw` to put beneath that day's page.
void DayPages::drawBefore(std::unique_ptr<RollRecorder> paper) {
    const auto newest = newestPaperTime(paper->facts());
    if (!newest) return;
    earlier = std::move(paper);
    earlierDay = utcMidnightOf(*newest);
}

void DayPages::closeBefore(std::unique_ptr<RollRecorder> paper) {
    const auto newest = newestPaperTime(paper->facts());
    if (!newest) return;
    drawPapers({{paper->store(), paper->facts()}}, utcMidnightOf(*newest), std::nullopt);
    // Waited for at once, which leaves the child slot free for the run's own drawings.
    waitForDrawing();
}

// The answer is kept after the first call, so an unknown start is announced once and not with
// every paper taken.
bool DayPages::knowsStart(const RollFacts& facts) {
    if (startKnown) return *startKnown;
    const auto start = parseIsoTime(facts.run.start);
    startKnown = start.has_value();
    if (start)
        startEpoch = double(start->epochSeconds);
    else
        *notices << "chartrec: no day's page is drawn: the run's start is not known, so neither "
                    "are its days\n";
    return *startKnown;
}

void DayPages::paperTaken(const RollStore& store, const RollFacts& facts) {
    // Until its anchors measure a rate, a run timed by the wall clock has only its nominal rate's
    // times.
    if (facts.columns == 0 || !knowsStart(facts) ||
        (clock == PaperClock::Anchored && !facts.run.times.meanRate()))
        return;
    const double paperTime = startEpoch + paperSeconds(facts, facts.columns - 1);
    const DaySchedule::Due due = schedule.reached(paperTime);
    if (due.close) closes.push_back(*due.close);
    if (due.update) updateDue = true;
    // With nothing newly due, the child and the programs are looked at once per second of paper,
    // which spares a system call for each call made here.
    if (!due.close && !due.update && paperTime < nextReap) return;
    nextReap = paperTime + 1;
    command.reap();
    startDue(store, facts, paperTime);
}

// Starts at most one drawing, closings before the update. An update still flagged when a closing
// starts is taken up on a later call.
void DayPages::startDue(const RollStore& store, const RollFacts& facts, double paperTime) {
    if (closes.empty() && !updateDue) {
        drawing(); // collects one that has ended
        return;
    }
    // Emulated paper can wait, so nothing is skipped there; with the other clocks a busy child
    // costs the update, while closings stay queued.
    if (clock == PaperClock::Emulated && drawing()) waitForDrawing();
    if (drawing()) {
        if (updateDue) ++skipped;
        updateDue = false;
        return;
    }
    if (!closes.empty()) {
        const int64_t midnight = closes.front();
        closes.pop_front();
        draw(store, facts, midnight, std::nullopt);
        return;
    }
    updateDue = false;
    // An update is flagged only after the schedule has entered a day, so the day is set. The page
    // is drawn up to the present paper time, not the time at which it fell due.
    draw(store, facts, *schedule.currentDay(), paperTime);
}

bool DayPages::drawing() {
    if (!child) return false;
    int status = 0;
    pid_t got = 0;
    while ((got = ::waitpid(child->pid, &status, WNOHANG)) < 0 && errno == EINTR) {
    }
    // Zero means that the child still runs.
    if (got == 0) return true;
    collect(status);
    return false;
}

void DayPages::waitForDrawing() {
    if (!child) return;
    int status = 0;
    while (::waitpid(child->pid, &status, 0) < 0 && errno == EINTR) {
    }
    collect(status);
}

// Call only after the child was waited for. This process closed its write end at the fork, so the
// read meets the end of the pipe once the child's report is taken.
void DayPages::collect(int status) {
    std::string told;
    char bytes[4096];
    for (;;) {
        const ssize_t got = ::read(child->channel, bytes, sizeof bytes);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) break;
        told.append(bytes, size_t(got));
    }
    ::close(child->channel);
    child.reset();
    std::string failure;
    for (size_t from = 0; from < told.size();) {
        const size_t end = told.find('\n', from);
        // A line "W/pages/2026-12-25.pdf" hands "/pages/2026-12-25.pdf" to the command. Without a
        // final newline, `end` is npos and the rest of the text is taken.
        const std::string line = told.substr(from, end - from);
        from = end == std::string::npos ? told.size() : end + 1;
        if (line.empty()) continue;
        if (line[0] == writtenTag) {
            ++filesWritten;
            command.run(line.substr(1));
        } else if (failure.empty())
            failure = line.substr(1);
    }
    // A silent child leaves only its wait status to explain the failure.
    if (told.empty())
        failure = WIFSIGNALED(status)
                      ? "drawing the day's page ended by signal " + std::to_string(WTERMSIG(status))
                      : "drawing the day's page ended unexpectedly";
    // A failure that lasts is told once, and again when it changes.
    if (!failure.empty() && failure != lastFailure) *notices << "chartrec: " << failure << '\n';
    // A drawing without failure clears this, so the same failure is told again if it comes back.
    lastFailure = failure;
}

void DayPages::draw(const RollStore& store, const RollFacts& facts, int64_t midnight,
                    std::optional<double> updatedAt) {
    std::vector<DayPaper> papers;
    // The earlier paper goes first, so that the run's own is drawn after it.
    if (earlier && midnight == earlierDay) papers.push_back({earlier->store(), earlier->facts()});
    papers.push_back({store, facts});
    drawPapers(papers, midnight, updatedAt);
}

// No child may be running at the call: `child` is overwritten, and the previous process id and
// pipe would be lost.
void DayPages::drawPapers(const std::vector<DayPaper>& papers, int64_t midnight,
                          std::optional<double> updatedAt) {
    int channel[2];
    if (::pipe2(channel, O_CLOEXEC) != 0) {
        ++skipped;
        return;
    }
    const pid_t parent = ::getpid();
    const DayPageMoment moment{midnight, setting.rowSeconds, updatedAt};
    // The fork fixes the roll's in-memory state at this moment for the child; the parent may go on
    // changing its own.
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::close(channel[0]);
        drawInChild(papers, setting, moment, channel[1], parent);
    }
    ::close(channel[1]);
    if (pid < 0) {
        ::close(channel[0]);
        const std::string failure =
            std::string("cannot draw the day's page: ") + std::strerror(errno);
        if (failure != lastFailure) *notices << "chartrec: " << failure << '\n';
        lastFailure = failure;
        ++skipped;
        return;
    }
    child = Child{pid, channel[0]};
    ++drawings;
    if (!firstDay) firstDay = midnight;
    lastDay = midnight;
}

bool DayPages::finish(const RollStore& store, const RollFacts& facts, std::ostream& err) {
    notices = &err;
    command.tellTo(err);
    waitForDrawing();
    if (facts.columns == 0 || !knowsStart(facts) || !schedule.currentDay()) {
        // An unknown start has been announced already, so only the other cases are told here.
        if (startKnown.value_or(true))
            *notices << "chartrec: no day's page drawn: no paper has left the writing strip yet\n";
        return true;
    }
    for (const int64_t midnight : closes) {
        // Each closing is waited for before the next, since there is one child slot.
        draw(store, facts, midnight, std::nullopt);
        waitForDrawing();
    }
    closes.clear();
    // The last day is drawn as updated up to the final column, not as closed, for its midnight has
    // not been reached.
    draw(store, facts, *schedule.currentDay(), startEpoch + paperSeconds(facts, facts.columns - 1));
    waitForDrawing();
    command.finish(commandsGraceSeconds);
    if (filesWritten == 0) return false;
    std::string days = utcDateOf(*firstDay);
    if (*lastDay != *firstDay) days += " to " + utcDateOf(*lastDay);
    *notices << "chartrec: day's pages written in " << inQuotes(setting.folder) << ": " << days
             << ", drawn " << drawings << (drawings == 1 ? " time" : " times");
    if (skipped > 0)
        *notices << "; " << skipped << (skipped == 1 ? " drawing" : " drawings")
                 << " skipped while the one before was still being made";
    *notices << '\n';
    // Judged by the last drawing alone: an earlier failure followed by a good drawing counts as
    // success.
    return lastFailure.empty();
}
