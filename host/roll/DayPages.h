#pragma once

#include "host/options/PageOptions.h"
#include "host/roll/DayPage.h"
#include "host/roll/DaySchedule.h"
#include "host/roll/PageCommand.h"
#include "host/roll/RollFollower.h"
#include "host/roll/RollRecorder.h"

#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <sys/types.h>
#include <vector>

// The day's pages as the run goes (DayPage, on DaySchedule's times): each drawing is made by a
// child process from the roll as it stands when it is due (the child's copy of it), so that
// the recording goes on meanwhile; each file (FOLDER/2026-12-25.pdf, .png, .svg) is written
// unnamed and named once whole, over the one before it, so that a reader always finds a whole
// page. A run whose paper keeps the wall's time (paced, live, or timed by the wall clock)
// skips a drawing that falls due while the one before is still being made; a run ahead of any
// clock waits for it instead, having nothing to lose by waiting. A day's closing drawing is
// never skipped: it is made once the child is free. The roll may come from any source (a live
// run, a replayed log), which the pages take as they find it.
// The clock the paper's times keep.
enum class PaperClock : uint8_t {
    Emulated, // ahead of any clock: a replay, a headless run of a test signal
    Paced,    // the wall's, through the pace (a window, a live input)
    Anchored, // the wall's, through the time anchors of a run timed by the wall clock
};

class DayPages final : public RollFollower {
public:
    // `commandsPrint`: what --on-page's program prints may go to standard error (PageCommand).
    DayPages(DayPagesSetting setting, PaperClock clock, std::ostream& notices, bool commandsPrint);
    ~DayPages();
    DayPages(const DayPages&) = delete;
    DayPages& operator=(const DayPages&) = delete;

    // Paper of the same station from earlier on the day this run begins (a replay of the day's
    // record after a restart): that day's page draws it before the run's own.
    void drawBefore(std::unique_ptr<RollRecorder> earlier);
    // The paper of a day over before this run began whose page was left open (the station
    // stopped before that day's midnight), a replay of that day's record: the day's page is
    // drawn from it a last time, closed, as midnight would have drawn it, and waited for.
    void closeBefore(std::unique_ptr<RollRecorder> paper);

    void paperTaken(const RollStore& store, const RollFacts& facts) override;
    // The run has ended: the days still to close and the day's page up to the end are drawn and
    // waited for, the programs of --on-page given a few seconds to end, and one line says what
    // was written, on `err` (where standard error is by then). False when the last drawing could
    // not be written.
    bool finish(const RollStore& store, const RollFacts& facts, std::ostream& err);

private:
    struct Child {
        pid_t pid;
        int channel; // what it tells, read end
    };

    // False when the run's start is not known (a log without one): its paper has no days.
    bool knowsStart(const RollFacts& facts);
    // Whether a drawing is still being made; one that has ended is collected.
    bool drawing();
    void waitForDrawing();
    void collect(int status);
    void draw(const RollStore& store, const RollFacts& facts, int64_t midnight,
              std::optional<double> updatedAt);
    void drawPapers(const std::vector<DayPaper>& papers, int64_t midnight,
                    std::optional<double> updatedAt);
    // Starts what is due, when the child is free.
    void startDue(const RollStore& store, const RollFacts& facts, double paperTime);

    DayPagesSetting setting;
    PaperClock clock;
    std::ostream* notices;
    DaySchedule schedule;
    PageCommand command;
    std::optional<bool> startKnown;
    double startEpoch = 0;
    std::unique_ptr<RollRecorder> earlier;
    int64_t earlierDay = 0; // the midnight of its day
    std::optional<Child> child;
    std::deque<int64_t> closes; // days over whose closing drawing is not yet made
    bool updateDue = false;
    double nextReap = 0; // the paper time at which a running child and programs are looked at
    uint64_t drawings = 0, skipped = 0, filesWritten = 0;
    std::optional<int64_t> firstDay, lastDay;
    std::string lastFailure;
};
