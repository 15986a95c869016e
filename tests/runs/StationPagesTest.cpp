// A station's day's page after a kill and a restart: drawn again from the day's record, the
// paper from before the cut, the gap labelled, and the new run's paper after it; a file of the
// day that cannot be read left out in one line. Killed before a midnight and started after it,
// the day before's page is closed from its record, once.
#include "host/base/Durations.h"
#include "support/PageWords.h"
#include "support/Processes.h"
#include "support/RecordFiles.h"

#include <chrono>
#include <csignal>
#include <fstream>
#include <gtest/gtest.h>
#include <thread>

namespace {

const std::string varn = std::string(VARN_PROGRAM) + " --video headless ";

// The station's clock set to `moment`; the steady clocks stay the machine's. The library is
// preloaded by hand where it is found: faketime's wrapper names a semaphore by its process
// number, and one left by a killed run (as these tests kill theirs) makes a later wrapper with
// that number refuse to start ("sem_open: File exists").
std::string at(const char* moment) {
    const std::string library = "/usr/lib/x86_64-linux-gnu/faketime/libfaketime.so.1";
    if (!std::filesystem::exists(library))
        return "env FAKETIME_DONT_FAKE_MONOTONIC=1 faketime -f '" + std::string(moment) + "' ";
    return "env FAKETIME_DONT_FAKE_MONOTONIC=1 LD_PRELOAD=" + library + " FAKETIME='" +
           std::string(moment) + "' ";
}

// faketime's preloaded library and the address sanitizer's runtime do not mix: the sanitizer
// refuses to start after it, and told to go on, the run stalls. The sanitizers' build leaves the
// runs with a set clock to the others.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool clockCanBeSet = false;
#else
constexpr bool clockCanBeSet = true;
#endif

// A page's words, one space between each two.
std::string pageText(const std::vector<PageWord>& words) {
    std::string text;
    for (const PageWord& word : words)
        text += (text.empty() ? "" : " ") + word.text;
    return text;
}

// "21:08:34" as seconds since the UTC midnight.
double secondsOfDay(const std::string& clock) {
    return std::stod(clock.substr(0, 2)) * 3600 + std::stod(clock.substr(3, 2)) * 60 +
           std::stod(clock.substr(6, 2));
}

TEST(StationPages, TheDaysPageAfterARestartHoldsThePaperBeforeTheCutTheGapAndAfter) {
    if (!clockCanBeSet) GTEST_SKIP() << "faketime and the address sanitizer do not mix";
    for (const char* format : {"wav", "csv"}) {
        SCOPED_TRACE(format);
        ScratchFolder scratch;
        std::filesystem::create_directory(scratch / "p");
        // The station's clock is set to a moment in the middle of an hour's row, so that the
        // marks' labels have room after them whenever the test runs (at a row's end, marks this
        // close together are one "3 marks" bracket).
        const std::string station = varn + "--input sine:1 --rate max --record-dir '" +
                                    (scratch / "d").string() + "' --segment 1d --record-format " +
                                    format + " --marks '1000:before' --pages-dir '" +
                                    (scratch / "p").string() + "' --pages-format pdf,png";
        killedOnceMarked(at("@2026-06-15 12:20:00") + station, scratch / "d");
        const auto killed = recordFiles(scratch / "d");
        ASSERT_EQ(killed.size(), 1u);
        const std::string before = readWholeFile(killed[0]);
        // A file of the day that is no log: told and left out, the station going on.
        const auto junk = killed[0].parent_path() / (std::string("broken.") + format);
        std::ofstream(junk) << "half a line";
        const auto restarted =
            runCommand(at("@2026-06-15 12:20:06") + station + " --duration 1s", scratch);
        ASSERT_EQ(restarted.exitCode, 0) << restarted.err;
        EXPECT_NE(restarted.err.find("'" + junk.string() + "'"), std::string::npos)
            << restarted.err;
        EXPECT_NE(restarted.err.find("it is left out\n"), std::string::npos) << restarted.err;
        EXPECT_EQ(readWholeFile(killed[0]), before);
        const auto files = recordFiles(scratch / "d");
        // The killed run's, the restart's, the junk.
        ASSERT_EQ(files.size(), 3u);
        ASSERT_EQ(files[0], killed[0]);
        const int64_t cut = namedTime(files[0].filename().string());
        const int64_t restart = namedTime(files[1].filename().string());
        ASSERT_GT(restart, cut + 2);

        const std::string date =
            files[0].parent_path().string().substr(files[0].parent_path().string().size() - 10);
        const auto page =
            scratch / "p" /
            (date.substr(0, 4) + "-" + date.substr(5, 2) + "-" + date.substr(8, 2) + ".pdf");
        const auto pages = pdfWords(page, scratch);
        ASSERT_EQ(pages.size(), 1u);
        // Both papers' labels are laid out together, none over another.
        EXPECT_EQ(overlappingWords(pages[0]), std::vector<std::string>{});
        // Each mark's label with its time: the killed run's at its start, the gap after it, the
        // restart's at its own start.
        std::vector<std::pair<std::string, double>> labels;
        for (size_t i = 0; i + 1 < pages[0].size(); ++i) {
            const std::string& word = pages[0][i].text;
            if (word == "before") labels.push_back({word, secondsOfDay(pages[0][i + 1].text)});
            if (word == "gap") {
                const auto gap = parseDuration(pages[0][i + 1].text);
                ASSERT_TRUE(gap) << pages[0][i + 1].text;
                EXPECT_GT(*gap, 2.4);
                EXPECT_LT(*gap, 15);
                labels.push_back({word, secondsOfDay(pages[0][i + 2].text)});
            }
        }
        ASSERT_EQ(labels.size(), 3u);
        const double midnight = double(cut - cut % 86400);
        EXPECT_EQ(labels[0].first, "before");
        EXPECT_NEAR(labels[0].second, double(cut) - midnight, 1);
        EXPECT_EQ(labels[1].first, "gap");
        EXPECT_GT(labels[1].second, labels[0].second);
        EXPECT_LT(labels[1].second, double(restart) - midnight);
        EXPECT_EQ(labels[2].first, "before");
        EXPECT_NEAR(labels[2].second, double(restart) - midnight, 1);
    }
}

TEST(StationPages, KilledBeforeMidnightAndStartedAfterItClosesTheDayBeforesPageFromItsRecord) {
    if (!clockCanBeSet) GTEST_SKIP() << "faketime and the address sanitizer do not mix";
    ScratchFolder scratch;
    std::filesystem::create_directory(scratch / "p");
    const std::string station =
        varn + "--input sine:1 --rate max --record-dir '" + (scratch / "d").string() +
        "' --segment 1h --marks '1000:before' --pages-dir '" + (scratch / "p").string() +
        "' --pages-every 1s --pages-format pdf,png";
    const auto dayBefore = scratch / "p" / "2026-06-15.pdf";
    {
        BackgroundProcess run(at("@2026-06-15 23:59:20") + station + " >/dev/null 2>&1");
        // Killed once its file holds its mark and its page has been drawn while the day goes on.
        EXPECT_TRUE(waitFor(
            [&] {
                return firstFileHoldsMarks(scratch / "d", 1) &&
                       std::filesystem::exists(dayBefore) &&
                       std::filesystem::exists(scratch / "p" / "2026-06-15.png");
            },
            30));
        run.signal(SIGKILL);
        run.wait();
    }
    const auto killed = recordFiles(scratch / "d");
    ASSERT_EQ(killed.size(), 1u);
    // The killed run stopped before the midnight, its page left open.
    ASSERT_EQ(killed[0].parent_path(), scratch / "d" / "2026" / "06" / "15");
    ASSERT_FALSE(std::filesystem::exists(scratch / "p" / "2026-06-16.pdf"));
    const auto leftOpen = pdfWords(dayBefore, scratch);
    ASSERT_EQ(leftOpen.size(), 1u);
    ASSERT_NE(pageText(leftOpen[0]).find("drawn again as the day goes on"), std::string::npos);

    const auto restarted =
        runCommand(at("@2026-06-16 00:00:05") + station + " --duration 1s", scratch);
    ASSERT_EQ(restarted.exitCode, 0) << restarted.err;
    EXPECT_NE(restarted.err.find("the day before's page, left open, is closed from its record: "
                                 "1 file of '" +
                                 killed[0].parent_path().string() + "'"),
              std::string::npos)
        << restarted.err;
    const auto closed = pdfWords(dayBefore, scratch);
    ASSERT_EQ(closed.size(), 1u);
    const std::string closedText = pageText(closed[0]);
    EXPECT_NE(closedText.find("chartrec 2026-06-15 UTC the whole day"), std::string::npos)
        << closedText;
    EXPECT_EQ(closedText.find("updated"), std::string::npos) << closedText;
    // The killed run's mark, at its time.
    EXPECT_NE(closedText.find("before 23:59:2"), std::string::npos) << closedText;
    const auto newDay = pdfWords(scratch / "p" / "2026-06-16.pdf", scratch);
    ASSERT_EQ(newDay.size(), 1u);
    const std::string newDayText = pageText(newDay[0]);
    EXPECT_NE(newDayText.find("chartrec 2026-06-16 UTC updated 00:00:0"), std::string::npos)
        << newDayText;
    EXPECT_NE(newDayText.find("before 00:00:0"), std::string::npos) << newDayText;

    // Started again the same day, the closed page is left as it is.
    const std::string closedPdf = readWholeFile(dayBefore);
    const std::string closedPng = readWholeFile(scratch / "p" / "2026-06-15.png");
    const auto again = runCommand(at("@2026-06-16 00:00:12") + station + " --duration 1s", scratch);
    ASSERT_EQ(again.exitCode, 0) << again.err;
    EXPECT_EQ(again.err.find("the day before's page"), std::string::npos) << again.err;
    EXPECT_EQ(readWholeFile(dayBefore), closedPdf);
    EXPECT_EQ(readWholeFile(scratch / "p" / "2026-06-15.png"), closedPng);
}

} // namespace
