/*
 * Turns a past day's record back into paper: the UTC day's files are listed, joined into one input
 * and run through a second, headless machine whose only lasting product is a roll. Asking whether
 * the day before was left open only compares file times, and must come before that day's page is
 * drawn again. The replay hands back its roll with the end time and sample count of its input, and
 * the gap mark is placed from those two.
 */
#include "host/RestartPaper.h"

#include "host/RunSetup.h"
#include "host/base/Quoting.h"
#include "host/base/Signals.h"
#include "host/roll/DayPage.h"
#include "host/sources/RecordFolder.h"

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <sstream>

namespace {

// DIR/2026/12/25: the folder the record keeps the day's files in.
std::string dayFolder(const std::string& record, std::time_t now) {
    std::tm fields{};
    // Days are cut in UTC, so going back by one day's seconds lands in the day before: 02:00 on 1
    // January gives the folder ending in 12/31 of the old year.
    gmtime_r(&now, &fields);
    char day[16];
    std::strftime(day, sizeof day, "%Y/%m/%d", &fields);
    return record + "/" + day;
}

// The run's options for a replay of its record into a roll alone: the same PC, module and keys,
// no outputs, no marks of its own (the files carry theirs), at the files' own rate.
MachineOptions replayOptions(const MachineOptions& live) {
    // Whatever is not reset below carries over from the live run, so an output added to the
    // options has to be cleared here too, or the replay would produce it as well.
    MachineOptions replay = live;
    replay.video = VideoChoice::Headless;
    replay.samplesPerSecond = defaultSamplesPerSecond;
    replay.rateGiven = false;
    replay.unpaced = false;
    replay.record.clear();
    replay.segmented.reset();
    replay.publish.reset();
    replay.length.reset();
    replay.screenshot.clear();
    replay.roll.clear();
    replay.marks.clear();
    replay.pages = {};
    return replay;
}

} // namespace

std::optional<EarlierPaper> replayEarlierPaper(const MachineOptions& options, std::time_t day,
                                               const std::string& commandTail,
                                               const std::vector<std::string>& environment,
                                               std::ostream& notices, EarlierDay which) {
    const std::string folder = dayFolder(options.segmented->folder, day);
    std::error_code missing;
    // No folder is the ordinary first start of a day, so it ends without a notice.
    if (!std::filesystem::is_directory(folder, missing)) return std::nullopt;
    const auto began = std::chrono::steady_clock::now();
    std::string error;
    auto files = listRecordFiles({folder}, UnreadableLog::LeftOut, notices, error);
    const auto failed = [&](const std::string& why) -> std::optional<EarlierPaper> {
        notices << (which == EarlierDay::Today
                        ? "chartrec: the day's page is drawn without the paper before this start: "
                        : "chartrec: the day before's page is left as it was: ")
                << why << '\n';
        return std::nullopt;
    };
    if (!files) return failed(error);
    EarlierPaper paper;
    // The end time and the count are read first, because joining moves the list away.
    paper.endUtc = files->back().endUtc;
    paper.files = files->size();
    AudioFile joined = joinRecordFiles(std::move(*files), true);
    paper.samples = joined.samples;
    paper.roll = std::make_unique<RollRecorder>();
    if (!paper.roll->open(options.pages.folder, error)) return failed(error);
    std::ostringstream moduleOutput; // the module's words were the earlier run's to say
    RunSetup setup(replayOptions(options), {.input = joined.input.get(),
                                            .recorded = &*joined.recorded,
                                            .commandTail = commandTail,
                                            .environment = environment,
                                            .out = &moduleOutput,
                                            .notices = &notices});
    // The roll is passed as required although the replay's options name none: if its store fails,
    // the run stops instead of going on without paper.
    const ModuleRun run = setup.run(nullptr, paper.roll.get(), true);
    // A stop asked for meanwhile is the new run's to honour, at its first check.
    if (pendingStopSignal() != 0) return std::nullopt;
    if (paper.roll->failed()) return failed(paper.roll->store().failure());
    if (paper.roll->facts().columns == 0)
        return failed("its record " + inQuotes(folder) + " left no paper");
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
    std::ostringstream took;
    took.precision(2);
    took << std::fixed << seconds;
    // A replay that ended with a reason still counts once it has left paper; the reason follows in
    // brackets.
    notices << (which == EarlierDay::Today
                    ? "chartrec: the day's page takes up the paper before this start: "
                    : "chartrec: the day before's page, left open, is closed from its record: ")
            << paper.files << (paper.files == 1 ? " file" : " files") << " of " << inQuotes(folder)
            << " replayed in " << took.str() << " s" << (run.reason.empty() ? "" : " (")
            << run.reason << (run.reason.empty() ? "" : ")") << '\n';
    return paper;
}

// Call this before the roll is moved into the pages. With 1000 samples replayed, numbered 0 to
// 999, the mark goes on the last pass before sample 1000.
void markGapBefore(EarlierPaper& paper, double liveStartUtc) {
    if (auto gap = gapMark(liveStartUtc - paper.endUtc)) {
        // After the last sample replayed, as a replay of the folder marks the end of a file.
        paper.roll->mark(Pass::lastBeforeSample(paper.samples), std::move(*gap));
    }
}

bool dayBeforeLeftOpen(const MachineOptions& options, std::time_t now) {
    const std::time_t dayBefore = now - daySeconds;
    const std::string folder = dayFolder(options.segmented->folder, dayBefore);
    std::error_code failed;
    if (!std::filesystem::is_directory(folder, failed)) return false;
    // Its files are read again by the replay, which tells of those it leaves out.
    std::ostringstream leftOut;
    std::string error;
    const auto files = listRecordFiles({folder}, UnreadableLog::LeftOut, leftOut, error);
    if (!files) return false;
    // The earliest possible time, so that the first file whose time can be read replaces it.
    std::filesystem::file_time_type newest = std::filesystem::file_time_type::min();
    for (const RecordFile& file : *files) {
        const auto written = std::filesystem::last_write_time(file.path, failed);
        if (!failed) newest = std::max(newest, written);
    }
    const std::string stem =
        options.pages.folder + "/" + utcDateOf(utcMidnightOf(double(dayBefore)));
    // One page form that is missing or no newer than the record is enough: with the last record
    // file written at 23:50, a page from 23:40 means open, while one from 00:01 passes on to the
    // next extension. Equal times count as open.
    for (const std::string& extension : options.pages.extensions) {
        const auto written = std::filesystem::last_write_time(stem + extension, failed);
        if (failed || written <= newest) return true;
    }
    return false;
}
