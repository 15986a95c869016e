// Writing the roll out: names that sort, a long strip in tiles that the usual readers open, and
// an export that stops or fails leaving nothing half made.
#include "host/roll/RollExport.h"

#include "host/roll/RollStrip.h"
#include "support/SlowPaper.h"
#include "support/StripFiles.h"

#include <chrono>
#include <fstream>
#include <gtest/gtest.h>
#include <optional>
#include <vector>

namespace {

// Ink at a column's row in a pattern where any column out of place shows.
bool inkAt(uint64_t column, int row) {
    return (column * 7 + uint64_t(row) * 3) % 13 == 0 || column % 997 == 0;
}

// Slow paper of `columns` columns of the pattern.
struct MadeRoll : SlowPaper {
    explicit MadeRoll(uint64_t columns) : SlowPaper(columns, inkAt) {}
};

// Counts what an export tells it, and stops it after `stopAfter` parts, once it has been asked
// `asksFirst` more times.
struct CountingProgress final : ExportProgress {
    explicit CountingProgress(uint64_t stopAt = UINT64_MAX, int asksBefore = 0)
        : stopAfter(stopAt), asksFirst(asksBefore) {}
    void begin(uint64_t count, const char* name) override {
        parts = count;
        unit = name;
    }
    void partWritten() override { ++written; }
    bool stopAsked() override {
        if (written < stopAfter || asksFirst-- > 0) return false;
        if (!asked) asked = std::chrono::steady_clock::now();
        return true;
    }
    uint64_t stopAfter;
    int asksFirst;
    uint64_t parts = 0, written = 0;
    std::string unit;
    std::optional<std::chrono::steady_clock::time_point> asked; // when the stop was first asked
};

TEST(RollExport, NumberedNamesSortInOrderHoweverManyThereAre) {
    struct Case {
        const char* path;
        uint64_t index, count;
        const char* name;
    };
    for (const Case& c : std::vector<Case>{{"roll.png", 0, 1, "roll-001.png"},
                                           {"roll.png", 998, 999, "roll-999.png"},
                                           {"roll.png", 0, 1000, "roll-0001.png"},
                                           {"out/r.x/roll", 11, 12, "out/r.x/roll-012"},
                                           {"R.PNG", 9, 10, "R-010.PNG"}})
        EXPECT_EQ(rollNumberedName(c.path, c.index, c.count), c.name);
    for (const uint64_t count : {999u, 1000u, 10001u}) {
        std::vector<std::string> names;
        for (uint64_t index = 0; index < count; ++index)
            names.push_back(rollNumberedName("p.png", index, count));
        EXPECT_TRUE(std::is_sorted(names.begin(), names.end())) << count;
    }
}

// A strip past the widest the readers open goes in tiles of that width which, side by side,
// are the strip; one that fits keeps its name.
TEST(RollExport, ALongStripIsWrittenInTilesThatReadBackAsTheStrip) {
    struct Case {
        uint64_t columns;
        std::vector<long> widths;
    };
    const std::vector<Case> cases{
        {rollTileColumns, {16000}},
        {rollTileColumns + 2, {16000, 2}},
        {40000, {16000, 16000, 8000}},
    };
    for (const Case& c : cases)
        for (const char* name : {"s.png", "s.pbm"}) {
            MadeRoll roll(c.columns);
            const std::string path = (roll.scratch / name).string();
            CountingProgress progress;
            std::string message;
            ASSERT_EQ(
                exportRoll(roll.store, roll.facts, {path, RollForm::Strip, 60}, progress, message),
                ExportOutcome::Written)
                << message;
            SCOPED_TRACE(std::to_string(c.columns) + " " + name);
            const auto tiles = c.widths.size() == 1 ? std::vector<std::filesystem::path>{path}
                                                    : numberedFiles(path);
            EXPECT_EQ(folderListing(roll.scratch.path).size(), tiles.size());
            EXPECT_EQ(progress.parts, tiles.size());
            EXPECT_EQ(progress.unit, "tile");
            ASSERT_EQ(tiles.size(), c.widths.size());
            uint64_t first = 0;
            for (size_t t = 0; t < tiles.size(); ++t) {
                if (std::string(name) == "s.pbm") {
                    const Pbm pbm = readPbm(tiles[t]);
                    EXPECT_TRUE(pbm.whole);
                    EXPECT_EQ(pbm.width, c.widths[t]);
                } else {
                    const PngRead png = readPng(tiles[t]);
                    ASSERT_EQ(png.width, c.widths[t]) << tiles[t];
                    ASSERT_EQ(png.height, rollRows);
                    for (int row = 0; row < rollRows; ++row)
                        for (long x = 0; x < png.width; ++x)
                            ASSERT_EQ(png.pixels[size_t(row * png.width + x)] == 0,
                                      inkAt(first + uint64_t(x), row))
                                << "column " << first + uint64_t(x) << " row " << row;
                }
                first += uint64_t(c.widths[t]);
            }
            EXPECT_NE(message.find(std::to_string(c.columns) + " columns"), std::string::npos)
                << message;
        }
}

// Stopped part way, an export ends at once: it takes away the files it named, the one file it
// was writing is never named, and files it did not make stay as they were. A PDF is finished
// after its last page (its fonts written out): a stop then ends that too.
TEST(RollExport, AStoppedExportEndsAtOnceAndRemovesWhatItNamedAndNothingElse) {
    struct Case {
        const char* name;
        RollForm form;
        double rowSeconds;
        uint64_t stopAfter;
        int asksFirst;
        std::vector<std::string> before, after; // files in the folder
    };
    const std::vector<Case> cases{
        {"s.png", RollForm::Strip, 60, 2, 0, {"s-004.png"}, {"s-004.png"}},
        {"s.pbm", RollForm::Strip, 60, 4, 0, {}, {}},
        {"p.png", RollForm::Pages, 60, 1, 0, {"p.pdf"}, {"p.pdf"}},
        {"r.pdf", RollForm::Pages, 60, 1, 0, {"r.pdf"}, {"r.pdf"}},
        {"r.svg", RollForm::Pages, 1, 3, 0, {}, {}},
        {"p.svg", RollForm::Pages, 1, 2, 0, {"p-999.svg"}, {"p-999.svg"}},
        {"r.pdf", RollForm::Pages, 1, 125, 0, {"r.pdf"}, {"r.pdf"}}, // all its pages drawn
        {"r.pdf", RollForm::Pages, 1, 125, 1, {}, {}},               // while it is finished
    };
    for (const Case& c : cases) {
        MadeRoll roll(80000);
        for (const std::string& file : c.before)
            std::ofstream(roll.scratch / file) << "an older file";
        const std::string path = (roll.scratch / c.name).string();
        CountingProgress progress(c.stopAfter, c.asksFirst);
        std::string message;
        EXPECT_EQ(
            exportRoll(roll.store, roll.facts, {path, c.form, c.rowSeconds}, progress, message),
            ExportOutcome::Stopped)
            << c.name << ": " << message;
        ASSERT_TRUE(progress.asked);
        EXPECT_LT(std::chrono::steady_clock::now() - *progress.asked,
                  std::chrono::milliseconds(500))
            << c.name << " with rows of " << c.rowSeconds << " s";
        EXPECT_EQ(progress.written, c.stopAfter) << c.name;
        EXPECT_EQ(folderListing(roll.scratch.path), c.after) << c.name;
        for (const std::string& file : c.after)
            EXPECT_EQ(readWholeFile(roll.scratch / file), "an older file") << file;
    }
}

TEST(RollExport, AnExportThatCannotBeWrittenSaysWhy) {
    MadeRoll roll(4000);
    struct Case {
        std::string path;
        uint64_t columns;
        const char* message;
    };
    const std::vector<Case> cases{
        {"/nonexistent/folder/r.pdf", 4000,
         "cannot write roll '/nonexistent/folder/r.pdf': No such file"},
        {"/nonexistent/folder/p.png", 4000,
         "cannot write roll '/nonexistent/folder/p-001.png': No such file"},
        {(roll.scratch / "empty.pdf").string(), 0, "no paper has left the writing strip"},
    };
    for (const Case& c : cases) {
        MadeRoll made(c.columns);
        CountingProgress progress;
        std::string message;
        EXPECT_EQ(
            exportRoll(made.store, made.facts, {c.path, RollForm::Pages, 60}, progress, message),
            ExportOutcome::Failed);
        EXPECT_NE(message.find(c.message), std::string::npos) << message;
    }
    EXPECT_TRUE(folderListing(roll.scratch.path).empty());
}

} // namespace
