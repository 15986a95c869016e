// The roll's pages say when each row was: its date and UTC offset where they change, its
// start to the places of a second its length has, through the local zone's change to summer
// time, read back with pdftotext from runs placed in time by their logs.
#include "support/PageWords.h"
#include "support/Processes.h"

#include <fstream>
#include <gtest/gtest.h>
#include <regex>

namespace {

const std::string varn = std::string(VARN_PROGRAM) + " --video headless ";

std::string quoted(const std::filesystem::path& path) {
    return "'" + path.string() + "'";
}

// A sample log of a run of `options` that started at `start`: the log's own start, rewritten
// in place (the same length), is where a replay places its run in time.
void recordStartingAt(const std::string& options, const std::string& start,
                      const std::filesystem::path& log, const ScratchFolder& scratch) {
    ASSERT_EQ(runCommand(varn + options + " --record " + quoted(log), scratch).exitCode, 0);
    std::string bytes = readWholeFile(log);
    size_t rewritten = 0;
    for (size_t at = 0; (at = bytes.find("start 20", at)) != std::string::npos; ++rewritten)
        at = bytes.replace(at + 6, start.size(), start).find("start", at + 1);
    ASSERT_GT(rewritten, 0u);
    std::ofstream(log, std::ios::binary) << bytes;
}

// A row as its start is told at the left of the page: the date and UTC offset where they are
// given, the wall clock and the time since the start.
struct RowStart {
    std::string dated, clock, elapsed;
    friend bool operator==(const RowStart&, const RowStart&) = default;
};

std::ostream& operator<<(std::ostream& out, const RowStart& row) {
    return out << "{" << row.dated << " | " << row.clock << " | " << row.elapsed << "}";
}

std::vector<RowStart> rowStarts(const std::vector<Page>& pages) {
    const std::regex clock("[0-9]{2}:[0-9]{2}:[0-9]{2}(\\.[0-9]+)?");
    std::vector<RowStart> rows;
    for (const Page& page : pages)
        for (const PageWord& word : page) {
            // Each row's clock stands in the column left of the paper, under the header.
            if (word.left > 60 || word.top < 40 || !std::regex_match(word.text, clock)) continue;
            const std::vector<std::string> above =
                wordsWithin(page, 0, word.top - 20, 100, word.top - 0.5);
            const std::vector<std::string> below =
                wordsWithin(page, 0, word.bottom + 0.5, 100, word.bottom + 12);
            rows.push_back({above.size() == 2 ? above[0] + " " + above[1] : "", word.text,
                            below.empty() ? "" : below[0]});
        }
    return rows;
}

TEST(RollTimes, EveryRowSaysWhenItWas) {
    if (!programsFound({"pdftotext"})) GTEST_SKIP() << "needs pdftotext (scripts/setup.sh test)";
    struct Case {
        const char* what;
        const char* zone;
        std::string start, run, rowSeconds;
        std::vector<RowStart> rows;
        std::string span; // the header's start and end
    };
    const std::string tenHours = "--input sine:0.01 --rate 1 --samples 36000";
    const std::vector<Case> cases{
        {"a night with the change to summer time",
         "Europe/Berlin",
         "2026-03-28T22:30:00+01:00",
         tenHours,
         "3600",
         {{"2026-03-28 +01:00", "22:30:00", "+0:00:00"},
          {"", "23:30:00", "+1:00:00"},
          {"2026-03-29 +01:00", "00:30:00", "+2:00:00"},
          {"", "01:30:00", "+3:00:00"},
          {"2026-03-29 +02:00", "03:30:00", "+4:00:00"},
          {"", "04:30:00", "+5:00:00"},
          {"", "05:30:00", "+6:00:00"},
          {"", "06:30:00", "+7:00:00"},
          {"2026-03-29 +02:00", "07:30:00", "+8:00:00"}, // the next page
          {"", "08:30:00", "+9:00:00"}},
         "started 2026-03-28 22:30:00 +01:00, ended 2026-03-29 09:29:5"},
        // A log made in another zone than the reader's keeps its own offset: the only rule known.
        {"a start in another zone",
         "UTC",
         "2026-03-28T22:30:00+01:00",
         tenHours,
         "3600",
         {{"2026-03-28 +01:00", "22:30:00", "+0:00:00"},
          {"", "23:30:00", "+1:00:00"},
          {"2026-03-29 +01:00", "00:30:00", "+2:00:00"},
          {"", "01:30:00", "+3:00:00"},
          {"", "02:30:00", "+4:00:00"},
          {"", "03:30:00", "+5:00:00"},
          {"", "04:30:00", "+6:00:00"},
          {"", "05:30:00", "+7:00:00"},
          {"2026-03-29 +01:00", "06:30:00", "+8:00:00"},
          {"", "07:30:00", "+9:00:00"}},
         "started 2026-03-28 22:30:00 +01:00, ended 2026-03-29 08:29:5"},
        {"rows of a second and a half, into a new year",
         "Europe/Berlin",
         "2026-12-31T23:59:58+01:00",
         "--input sine:1 --samples 1200",
         "1.5",
         {{"2026-12-31 +01:00", "23:59:58.0", "+0:00:00.0"},
          {"", "23:59:59.5", "+0:00:01.5"},
          {"2027-01-01 +01:00", "00:00:01.0", "+0:00:03.0"},
          {"", "00:00:02.5", "+0:00:04.5"}},
         "started 2026-12-31 23:59:58 +01:00, ended 2027-01-01 00:00:03"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ScratchFolder scratch;
        recordStartingAt(c.run, c.start, scratch / "log.wav", scratch);
        ASSERT_EQ(runCommand("env TZ=" + std::string(c.zone) + " " + varn +
                                 "--input file:" + quoted(scratch / "log.wav") + " --roll-row " +
                                 c.rowSeconds + " --roll " + quoted(scratch / "roll.pdf"),
                             scratch)
                      .exitCode,
                  0);
        const std::vector<Page> pages = pdfWords(scratch / "roll.pdf", scratch);
        EXPECT_EQ(rowStarts(pages), c.rows);
        const std::string text =
            runCommand("pdftotext " + quoted(scratch / "roll.pdf") + " -", scratch).out;
        EXPECT_NE(text.find(c.span), std::string::npos) << text.substr(0, 200);
    }
}

} // namespace
