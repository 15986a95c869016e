// The roll at the edges of a run: a full disk, a stop or a kill while it is written, and strips
// longer than readers take.
#include "support/ErrTerminal.h"
#include "support/LogFiles.h"
#include "support/Processes.h"
#include "support/StripFiles.h"

#include <cstring>
#include <fstream>
#include <gtest/gtest.h>
#include <regex>

namespace {

const std::string varn = std::string(VARN_PROGRAM) + " --video headless ";

std::string quoted(const std::filesystem::path& path) {
    return "'" + path.string() + "'";
}

size_t linesOf(const std::string& text) {
    return size_t(std::count(text.begin(), text.end(), '\n'));
}

// A roll of one-second rows from a run that goes on until it is stopped: its pages take long.
std::string endlessRun(const std::filesystem::path& roll, const ErrTerminal& terminal) {
    return varn + "--input sine:1 --roll-row 1 --roll " + quoted(roll) + " 2>" + terminal.path +
           " >/dev/null";
}

// Stopped once, the run writes its roll and shows how far it is; stopped again, as Ctrl-C
// twice would, it ends at once with that signal's code, the partial roll gone.
TEST(RollEdges, ASecondStopWhileTheRollIsWrittenEndsItAndLeavesNothing) {
    for (const char* roll : {"k.pdf", "k.svg", "p.png"}) {
        ScratchFolder scratch;
        ErrTerminal terminal;
        ASSERT_FALSE(terminal.path.empty());
        BackgroundProcess run(endlessRun(scratch / roll, terminal));
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        run.signal(SIGTERM);
        ASSERT_TRUE(terminal.shows(std::regex("writing the roll '[^']*': [1-9][0-9]* of [0-9]+ ")))
            << roll << ": " << terminal.text();
        const auto asked = std::chrono::steady_clock::now();
        run.signal(SIGINT);
        EXPECT_EQ(run.wait(), 128 + SIGINT) << roll;
        EXPECT_LT(std::chrono::steady_clock::now() - asked, std::chrono::milliseconds(1500))
            << roll;
        EXPECT_EQ(folderListing(scratch.path), std::vector<std::string>{}) << roll;
        const std::string text = terminal.text();
        EXPECT_NE(text.find("\rchartrec: writing the roll was stopped by signal 2 (Interrupt); "),
                  std::string::npos)
            << text;
        EXPECT_EQ(text.find("roll written"), std::string::npos) << text;
    }
}

// Killed outright while the roll is written, the run leaves nothing under the roll's name or
// beside it but the pages it had finished, each whole.
TEST(RollEdges, AKillWhileTheRollIsWrittenLeavesNothingHalfMade) {
    for (const char* roll : {"k.pdf", "p.png"}) {
        ScratchFolder scratch;
        ErrTerminal terminal;
        BackgroundProcess run(endlessRun(scratch / roll, terminal));
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        run.signal(SIGTERM);
        ASSERT_TRUE(terminal.shows(std::regex(": [1-9][0-9]* of [0-9]+ pages"))) << terminal.text();
        run.signal(SIGKILL);
        run.wait();
        for (const std::string& name : folderListing(scratch.path)) {
            EXPECT_TRUE(std::regex_match(name, std::regex("p-[0-9]{3,}\\.png"))) << name;
            EXPECT_GT(readPng(scratch / name).width, 0) << name;
        }
        if (std::string(roll) == "k.pdf") {
            EXPECT_TRUE(folderListing(scratch.path).empty());
        }
    }
}

// A strip of a million columns, past what libpng's reader takes by default and far past
// ImageMagick's policy, goes in tiles that both open; so does a PBM strip for ImageMagick.
TEST(RollEdges, ALongStripIsInTilesThatTheUsualReadersOpen) {
    ScratchFolder scratch;
    for (const char* name : {"strip.png", "strip.pbm"}) {
        const auto result = runCommand(varn +
                                           "--input sine:1 --samples 2600000 --roll-layout "
                                           "strip --roll " +
                                           quoted(scratch / name),
                                       scratch);
        ASSERT_EQ(result.exitCode, 0) << result.err;
        std::smatch summary;
        ASSERT_TRUE(std::regex_search(result.err, summary,
                                      std::regex("roll written: .* ([0-9]+) columns in tiles")))
            << result.err;
        EXPECT_EQ(linesOf(result.err), 1u) << result.err;
        EXPECT_EQ(result.err.find('\r'), std::string::npos); // no progress off a terminal
        const auto tiles = numberedFiles(scratch / name);
        ASSERT_GT(tiles.size(), 1u);
        long columns = 0;
        for (size_t t = 0; t < tiles.size(); ++t) {
            const long width = std::string(name) == "strip.png" ? readPng(tiles[t]).width
                                                                : readPbm(tiles[t]).width;
            if (t + 1 < tiles.size()) {
                EXPECT_EQ(width, 16000) << tiles[t];
            }
            EXPECT_GT(width, 0) << tiles[t];
            columns += width;
        }
        EXPECT_EQ(columns, std::stol(summary[1])) << name;
        EXPECT_GT(columns, 1000000) << name;
        if (!programsFound({"identify"})) continue;
        for (const auto& tile : {tiles.front(), tiles.back()}) {
            const auto identified = runCommand("identify " + quoted(tile), scratch);
            EXPECT_EQ(identified.exitCode, 0) << identified.err;
            EXPECT_TRUE(std::regex_search(identified.out, std::regex(" [0-9]+x73 ")))
                << identified.out;
        }
    }
}

// What a run on a disk that fills says and keeps: the roll up to where it ended, or, where
// even that cannot be written, one line saying so.
struct FullDiskCase {
    const char* roll;
    const char* layout;
    int filledKilobytes; // taken by another file before the run
    const char* refused; // the file that cannot be written; nothing: the roll is written
};

void expectWhatAFullDiskKeeps(const FullDiskCase& c, const CommandResult& run,
                              const std::filesystem::path& folder, const std::string& reason) {
    const std::string what = std::string(c.roll) + " after " + std::to_string(c.filledKilobytes);
    EXPECT_EQ(run.exitCode, 1) << what << run.err;
    EXPECT_EQ(run.err.find('\r'), std::string::npos);
    std::vector<std::string> files = folderListing(folder);
    std::erase(files, "fill");
    if (c.refused != nullptr) {
        EXPECT_EQ(run.err, "chartrec: keeping the roll failed: " + reason +
                               "; nor can what it kept be written: cannot write roll '" +
                               c.refused + "': " + reason + "\n")
            << what;
        EXPECT_TRUE(files.empty()) << what;
        return;
    }
    EXPECT_EQ(run.err.find("chartrec: keeping the roll failed: " + reason +
                           "; the roll ends there\nchartrec: roll written: "),
              0u)
        << what << run.err;
    EXPECT_EQ(linesOf(run.err), 2u) << run.err;
    ASSERT_FALSE(files.empty()) << what;
    for (const std::string& file : files) {
        const std::string bytes = readWholeFile(folder / file);
        if (file.ends_with(".pdf"))
            EXPECT_NE(bytes.find("%%EOF"), std::string::npos) << what;
        else if (file.ends_with(".png"))
            EXPECT_GT(readPng(folder / file).width, 0) << what;
        else
            EXPECT_TRUE(readPbm(folder / file).whole) << what;
    }
}

std::string fullDiskRun(const FullDiskCase& c, const std::filesystem::path& folder) {
    return "cd " + quoted(folder) + " && head -c " + std::to_string(c.filledKilobytes * 1024) +
           " /dev/zero >fill && " + varn + "--input sine:1 --samples 2000000 --roll-layout " +
           c.layout + " --roll " + c.roll;
}

// A file system of its own, of a megabyte: a tmpfs in a mount namespace of the test's own user,
// where the system lets an ordinary user make one.
TEST(RollEdges, AFullFileSystemKeepsTheRollItHad) {
    ScratchFolder scratch;
    std::filesystem::create_directory(scratch / "disk");
    const std::string mount = "unshare -rm sh -c \"mount -t tmpfs -o size=1024k tmpfs " +
                              quoted(scratch / "disk") + " && ";
    if (runCommand(mount + "true\"", scratch).exitCode != 0)
        GTEST_SKIP() << "no tmpfs can be mounted here without privileges (unshare -rm)";
    const std::vector<FullDiskCase> cases{
        {"r.pdf", "pages", 0, nullptr},    // the roll's own store filled it
        {"s.png", "strip", 0, nullptr},    //
        {"r.pdf", "pages", 900, nullptr},  // another file filled it: the store's block in memory
        {"s.png", "strip", 900, nullptr},  //
        {"r.pdf", "pages", 1016, "r.pdf"}, // no room for the document
        {"p.png", "pages", 1016, "p-001.png"}, // nor for a page
        {"s.pbm", "strip", 1016, "s-001.pbm"}, // nor for a tile
    };
    for (const FullDiskCase& c : cases) {
        std::filesystem::remove_all(scratch / "after");
        // What the run left is copied out before the file system goes with its namespace.
        std::ofstream(scratch / "run.sh")
            << fullDiskRun(c, scratch / "disk") << "; echo $? >../code; cp -a . ../after\n";
        auto run = runCommand(mount + "sh " + quoted(scratch / "run.sh") + "\"", scratch);
        run.exitCode = std::stoi(readWholeFile(scratch / "code"));
        expectWhatAFullDiskKeeps(c, run, scratch / "after", std::strerror(ENOSPC));
    }
}

// The file size limit refuses writes as a full disk does, here without privileges: file by
// file, so that only the roll's store fills.
TEST(RollEdges, AFileSizeLimitKeepsTheRollItHad) {
    for (const FullDiskCase& c : std::vector<FullDiskCase>{{"r.pdf", "pages", 0, nullptr},
                                                           {"s.pbm", "strip", 0, nullptr}}) {
        ScratchFolder scratch;
        std::filesystem::create_directory(scratch / "disk");
        const auto run =
            runCommand(withDiskFullAfter(1000, fullDiskRun(c, scratch / "disk")), scratch);
        expectWhatAFullDiskKeeps(c, run, scratch / "disk", std::strerror(EFBIG));
    }
}

} // namespace
