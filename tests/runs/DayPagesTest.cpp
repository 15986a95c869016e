// The day's pages of a run placed in time by its log, replayed ahead of any clock: drawn again on
// the run's clock, the day closed at midnight and the next begun, each file whole whenever it is
// read, and the program of --on-page given each file's path, its failures told while the run
// goes on.
#include "support/PageWords.h"
#include "support/Processes.h"
#include "support/StripFiles.h"

#include <chrono>
#include <fstream>
#include <gtest/gtest.h>
#include <map>
#include <regex>
#include <sys/stat.h>
#include <thread>

namespace {

const std::string varn = std::string(VARN_PROGRAM) + " --video headless ";

std::string quoted(const std::filesystem::path& path) {
    return "'" + path.string() + "'";
}

// A log of `samples` at 10 a second whose run started at `start` (the same length as the start
// the log was made with, rewritten in place), for a replay to place in time; `options` for the
// run that makes it.
void logStartingAt(const std::string& start, uint64_t samples, const std::filesystem::path& log,
                   const ScratchFolder& scratch, const std::string& options = {}) {
    ASSERT_EQ(runCommand(varn + "--input sine:0.01 --rate 10 --samples " + std::to_string(samples) +
                             " --record " + quoted(log) + " " + options,
                         scratch)
                  .exitCode,
              0);
    std::string bytes = readWholeFile(log);
    size_t rewritten = 0;
    for (size_t at = 0; (at = bytes.find("start 20", at)) != std::string::npos; ++rewritten)
        at = bytes.replace(at + 6, start.size(), start).find("start", at + 1);
    ASSERT_GT(rewritten, 0u);
    std::ofstream(log, std::ios::binary) << bytes;
}

// A program for --on-page that keeps each call's arguments, a line a call, and then does `last`.
std::filesystem::path recordingProgram(const ScratchFolder& scratch, const std::string& last) {
    const auto program = scratch / "on-page";
    std::ofstream(program) << "#!/bin/sh\nprintf '%s|%s\\n' \"$#\" \"$1\" >> '"
                           << (scratch / "calls.txt").string() << "'\n"
                           << last << "\n";
    std::filesystem::permissions(program, std::filesystem::perms::owner_all);
    return program;
}

std::vector<std::string> linesOf(const std::string& text) {
    std::vector<std::string> lines;
    for (size_t from = 0; from < text.size();) {
        const size_t end = text.find('\n', from);
        lines.push_back(text.substr(from, end - from));
        from = end == std::string::npos ? text.size() : end + 1;
    }
    return lines;
}

// The first word `text` at least `left` points from the page's left edge.
const PageWord* wordNamed(const Page& page, const std::string& text, double left = 0) {
    for (const PageWord& word : page)
        if (word.text == text && word.left >= left) return &word;
    return nullptr;
}

// Dark dots of the PNG (two pixels a point) in the paper of the row whose ticks are labelled
// `tick` and `nextTick` (minutes apart), from minute `from` to `to` after `tick`: the ticks'
// labels, which stand just right of their ticks and just below the paper, place it.
int inkBetween(const PngRead& png, const Page& words, const std::string& tick,
               const std::string& nextTick, double from, double to) {
    const PageWord *first = wordNamed(words, tick), *next = wordNamed(words, nextTick);
    if (!first || !next) return -1;
    const double minute = (next->left - first->left) / 10;
    int dark = 0;
    for (double y = first->top - 30; y < first->top - 6; y += 0.5)
        for (double x = first->left + from * minute; x < first->left + to * minute; x += 0.5)
            if (png.pixels[size_t(y * 2) * size_t(png.width) + size_t(x * 2)] < 64) ++dark;
    return dark;
}

TEST(DayPages, DrawnOnScheduleAndClosedAtMidnight) {
    if (!programsFound({"pdftotext"})) GTEST_SKIP() << "needs pdftotext (scripts/setup.sh test)";
    ScratchFolder scratch;
    // 23:45 to 00:15 UTC, made in Berlin: the days, their rows and the marks are UTC's all the
    // same. The mark is at 23:50.
    logStartingAt("2026-12-26T00:45:00+01:00", 18000, scratch / "log.wav", scratch,
                  "--marks 3001:tremor");
    const auto folder = scratch / "pages $HOME; *";
    std::filesystem::create_directory(folder);
    const CommandResult run =
        runCommand("env TZ=Europe/Berlin " + varn + "--input file:" + quoted(scratch / "log.wav") +
                       " --pages-dir " + quoted(folder) + " --pages-every 5m --on-page " +
                       quoted(recordingProgram(scratch, "exit 0")),
                   scratch);
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_NE(run.err.find("chartrec: day's pages written in " + quoted(folder) +
                           ": 2026-12-25 to 2026-12-26, drawn 6 times\n"),
              std::string::npos)
        << run.err;
    // 23:50 and 23:55; the day closed; 00:05, 00:10 and the end: each drawing a PDF and a PNG,
    // each path the program's one argument as it is. The programs run side by side, so their
    // lines come in any order.
    std::vector<std::string> calls;
    for (const char* day :
         {"2026-12-25", "2026-12-25", "2026-12-25", "2026-12-26", "2026-12-26", "2026-12-26"})
        for (const char* extension : {".pdf", ".png"})
            calls.push_back("1|" + (folder / (std::string(day) + extension)).string());
    std::vector<std::string> made = linesOf(readWholeFile(scratch / "calls.txt"));
    std::sort(made.begin(), made.end());
    std::sort(calls.begin(), calls.end());
    EXPECT_EQ(made, calls);
    EXPECT_EQ(folderListing(folder),
              (std::vector<std::string>{"2026-12-25.pdf", "2026-12-25.png", "2026-12-26.pdf",
                                        "2026-12-26.png"}));

    const std::vector<Page> closed = pdfWords(folder / "2026-12-25.pdf", scratch);
    const std::vector<Page> current = pdfWords(folder / "2026-12-26.pdf", scratch);
    ASSERT_EQ(closed.size(), 1u);
    ASSERT_EQ(current.size(), 1u);
    // A row an hour from 00:00 UTC, each labelled at its left.
    std::vector<std::string> rows, expected;
    const std::regex clock("[0-9]{2}:00:00");
    for (const PageWord& word : closed[0])
        if (word.left < 60 && std::regex_match(word.text, clock)) rows.push_back(word.text);
    for (int hour = 0; hour < 24; ++hour)
        expected.push_back((hour < 10 ? "0" : "") + std::to_string(hour) + ":00:00");
    EXPECT_EQ(rows, expected);
    const std::string closedText =
        runCommand("pdftotext " + quoted(folder / "2026-12-25.pdf") + " -", scratch).out;
    EXPECT_NE(closedText.find("the whole day"), std::string::npos);
    EXPECT_NE(closedText.find("tremor 23:50:00"), std::string::npos) << closedText;
    EXPECT_EQ(closedText.find("updated"), std::string::npos);
    // The page drawn last marks its newest paper, in the first row, beside its time.
    const PageWord* first = wordNamed(current[0], "00:00:00");
    ASSERT_TRUE(first);
    const auto updated = wordsWithin(current[0], 0, first->bottom, 110, first->bottom + 20);
    EXPECT_EQ(updated, (std::vector<std::string>{"updated", "00:14"}));
    const std::string currentText =
        runCommand("pdftotext " + quoted(folder / "2026-12-26.pdf") + " -", scratch).out;
    EXPECT_NE(currentText.find("updated 00:14:59 UTC"), std::string::npos);

    // The paper is where its times are: up to the newest sample, and nothing after it.
    const PngRead today = readPng(folder / "2026-12-26.png");
    ASSERT_GT(today.width, 0);
    EXPECT_GT(inkBetween(today, current[0], "00:10", "00:20", 3.5, 4.8), 0);
    EXPECT_EQ(inkBetween(today, current[0], "00:10", "00:20", 5.3, 9.5), 0);
    const PngRead yesterday = readPng(folder / "2026-12-25.png");
    ASSERT_GT(yesterday.width, 0);
    EXPECT_EQ(inkBetween(yesterday, closed[0], "23:30", "23:40", 0.5, 14.5), 0);
    EXPECT_GT(inkBetween(yesterday, closed[0], "23:40", "23:50", 5.5, 9.5), 0);
    EXPECT_GT(inkBetween(yesterday, closed[0], "23:40", "23:50", 19, 19.9), 0) << "to midnight";
}

TEST(DayPages, AProgramThatFailsIsToldAndTheRunGoesOn) {
    struct Case {
        const char* what;
        std::string last; // what the program does last; empty: a program that is not there
        std::string told; // after "--on-page 'PROGRAM' 'PATH'"
        size_t lines;
    };
    const std::vector<Case> cases{
        {"a program that fails", "exit 3", " ended with exit status 3", 6},
        {"a program that is not there", "", " cannot start: No such file or directory", 6},
        // Four at once at most: the last two drawings' programs are not started. It runs until
        // the run has ended (DONE is made then), however slowly the drawings are made.
        {"a program that takes its time",
         "exec >/dev/null 2>&1; i=0; until [ -e DONE ] || [ $i -ge 600 ]; do sleep 0.1; "
         "i=$((i+1)); done",
         " not run: 4 are still running", 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ScratchFolder scratch;
        // Noon to half past: drawn at 12:05, 12:10, ..., 12:25 and at the end.
        logStartingAt("2026-12-25T12:00:00+00:00", 18000, scratch / "log.wav", scratch);
        std::string last = c.last;
        if (const size_t done = last.find("DONE"); done != std::string::npos)
            last.replace(done, 4, quoted(scratch / "done"));
        const std::string program =
            last.empty() ? "no-such-program-for-pages" : recordingProgram(scratch, last).string();
        const CommandResult run =
            runCommand(varn + "--input file:" + quoted(scratch / "log.wav") + " --pages-dir " +
                           quoted(scratch.path) + " --pages-format pdf --on-page " + program,
                       scratch);
        EXPECT_EQ(run.exitCode, 0) << run.err;
        const std::string line = "chartrec: --on-page '" + program + "' " +
                                 quoted(scratch / "2026-12-25.pdf") + c.told + "\n";
        size_t told = 0;
        for (size_t at = 0; (at = run.err.find(line, at)) != std::string::npos; at += line.size())
            ++told;
        EXPECT_EQ(told, c.lines) << run.err;
        EXPECT_NE(run.err.find("drawn 6 times"), std::string::npos) << run.err;
        EXPECT_TRUE(std::filesystem::exists(scratch / "2026-12-25.pdf"));
        std::ofstream(scratch / "done");
        std::this_thread::sleep_for(std::chrono::milliseconds(300)); // its programs see it
    }
}

// A whole PDF or PNG: from its signature to its last part.
bool whole(const std::string& bytes, const std::string& extension) {
    if (extension == ".pdf")
        return bytes.starts_with("%PDF-") && bytes.find("%%EOF", bytes.size() - 8) != bytes.npos;
    return bytes.starts_with("\x89PNG") && bytes.size() > 12 &&
           bytes.compare(bytes.size() - 8, 4, "IEND") == 0;
}

TEST(DayPages, AReaderNeverFindsAPartOfAPage) {
    ScratchFolder scratch;
    // Two hours, drawn every five minutes while a reader reads the files over and over.
    logStartingAt("2026-12-25T12:00:00+00:00", 72000, scratch / "log.wav", scratch);
    const auto folder = scratch / "pages";
    std::filesystem::create_directory(folder);
    BackgroundProcess run(varn + "--input file:" + quoted(scratch / "log.wav") + " --pages-dir " +
                          quoted(folder) + " 2>" + quoted(scratch / "err.txt"));
    std::map<std::string, std::set<ino_t>> versions;
    int reads = 0;
    bool ended = false;
    while (!ended) {
        ended = run.wait(0) >= 0;
        for (const std::string extension : {".pdf", ".png"}) {
            const auto path = folder / ("2026-12-25" + extension);
            std::ifstream file(path, std::ios::binary);
            if (!file) continue;
            struct stat status {};
            ::stat(path.c_str(), &status);
            const std::string bytes{std::istreambuf_iterator<char>(file),
                                    std::istreambuf_iterator<char>()};
            ++reads;
            ASSERT_TRUE(whole(bytes, extension)) << extension << ", " << bytes.size() << " bytes";
            versions[extension].insert(status.st_ino);
        }
    }
    EXPECT_EQ(run.wait(), 0) << readWholeFile(scratch / "err.txt");
    EXPECT_GT(reads, 20);
    EXPECT_GE(versions[".pdf"].size(), 3u);
    EXPECT_GE(versions[".png"].size(), 3u);
    EXPECT_EQ(folderListing(folder),
              (std::vector<std::string>{"2026-12-25.pdf", "2026-12-25.png"}));
}

// The processes whose parent is `parent`, by pgrep.
std::vector<pid_t> childrenOf(pid_t parent, const ScratchFolder& scratch) {
    std::vector<pid_t> children;
    for (const std::string& line :
         linesOf(runCommand("pgrep -P " + std::to_string(parent), scratch).out))
        if (!line.empty()) children.push_back(pid_t(std::stol(line)));
    return children;
}

TEST(DayPages, ADrawingThatIsLateIsSkippedAndTheRecordingGoesOn) {
    if (!programsFound({"pgrep"})) GTEST_SKIP() << "needs pgrep (procps)";
    ScratchFolder scratch;
    // Timed by the wall clock: the paper keeps the wall's time, drawn every second.
    BackgroundProcess run(varn + "--input dc:0.2 --rate max --duration 5s --pages-dir " +
                          quoted(scratch.path) + " --pages-format pdf --pages-every 1s 2>" +
                          quoted(scratch / "err.txt"));
    std::vector<pid_t> recorder, drawing;
    ASSERT_TRUE(
        waitFor([&] { return !(recorder = childrenOf(run.processId(), scratch)).empty(); }));
    ASSERT_TRUE(waitFor([&] { return !(drawing = childrenOf(recorder[0], scratch)).empty(); }));
    // A drawing held up for two and a half seconds: those due meanwhile are skipped, not waited
    // for, and said so at the end.
    ::kill(drawing[0], SIGSTOP);
    ::usleep(2'500'000);
    ::kill(drawing[0], SIGCONT);
    EXPECT_EQ(run.wait(), 0);
    const std::string err = readWholeFile(scratch / "err.txt");
    EXPECT_TRUE(std::regex_search(
        err, std::regex("drawn [0-9]+ times; [0-9]+ drawings? skipped while the one before was "
                        "still being made\n")))
        << err;
}

} // namespace
