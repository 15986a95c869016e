// The roll as varn writes it: pages of a long run, the strip, a replay of the log, marks, and
// runs that end by a signal.
#include "support/LogFiles.h"
#include "support/Processes.h"
#include "support/StripFiles.h"

#include <fstream>
#include <gtest/gtest.h>
#include <regex>
#include <sndfile.h>

namespace {

// Runs the varn program headless as a separate process and judges it by its exit code, its error
// text and the files it leaves. The tests build command lines from this shared prefix, whose
// trailing space lets options follow directly, and point the outputs into a scratch folder. The
// files are then read back with the support readers, with libsndfile or with outside programs such
// as pdftotext. Several tests chain runs: one writes a log, a later one takes that log as its
// input, and their results must agree. Keys and marks are placed by sample number, not by time,
// which makes such results exactly comparable.
const std::string varn = std::string(VARN_PROGRAM) + " --video headless ";

// The single quotes keep the shell from splitting or expanding the path. The path itself must hold
// no single quote, since that would end the quoting early.
std::string quoted(const std::filesystem::path& path) {
    return "'" + path.string() + "'";
}

// Twenty minutes at 200 samples a second, with a speed change each way and two marks.
const std::string twentyMinutes = "--input sine:0.2 --samples 240000 --keys '60000:] 120000:[' "
                                  "--marks '12000:valve-open 200000:valve-shut' ";

// The text of the first PDF is the reference for the replay further down. At 200 samples a second
// the marks at 12000 and 200000 fall 60 and 1000 seconds into the run, and the speed changes at
// 300 and 600 seconds.
TEST(Roll, ATwentyMinuteRunGivesPagesWithTimesAndMarks) {
    if (!programsFound({"pdfinfo", "pdftotext", "xmllint"}))
        GTEST_SKIP() << "needs pdfinfo, pdftotext and xmllint (scripts/setup.sh test)";
    ScratchFolder scratch;
    const auto run = runCommand(varn + twentyMinutes + "--record " + quoted(scratch / "log.wav") +
                                    " --roll " + quoted(scratch / "roll.pdf"),
                                scratch);
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const auto info = runCommand("pdfinfo " + quoted(scratch / "roll.pdf"), scratch);
    // The newline belongs to the match: without it, a roll of 30 pages would pass as well.
    EXPECT_NE(info.out.find("Pages:           3\n"), std::string::npos) << info.out;
    const std::string text =
        runCommand("pdftotext " + quoted(scratch / "roll.pdf") + " -", scratch).out;
    for (const char* expected :
         {"+0:00:00", "+0:07:00", "+0:19:00", "valve-open", "valve-shut", "fast paper",
          "slow paper", "page 3 of 3", "200 samples/s", "input range 0 (as is)"})
        EXPECT_NE(text.find(expected), std::string::npos) << expected;
    // Each row's start by the wall clock too: the first is the log's start.
    const std::string log = readWholeFile(scratch / "log.wav");
    // The match keeps iterators into `log`, so that string must stay alive and unchanged while the
    // groups are read. Group 1 is the date, group 2 the time.
    std::smatch start;
    ASSERT_TRUE(std::regex_search(log, start, std::regex("start (....-..-..)T(..:..:..)")));
    // The log joins date and time with a T, the roll with a space, so the expected text is put
    // together from the two groups.
    EXPECT_NE(text.find("started " + start[1].str() + " " + start[2].str()), std::string::npos);

    // The same roll made later from the log: the same pages, and as SVG and PNG pages.
    const auto replay =
        runCommand(varn + "--input file:" + quoted(scratch / "log.wav") +
                       " --keys '60000:] 120000:[' --roll " + quoted(scratch / "later.pdf"),
                   scratch);
    ASSERT_EQ(replay.exitCode, 0) << replay.err;
    // The replay is given the keys again but no marks. Equal text, mark labels included, therefore
    // shows that the marks came out of the log.
    EXPECT_EQ(runCommand("pdftotext " + quoted(scratch / "later.pdf") + " -", scratch).out, text);
    ASSERT_EQ(runCommand(varn + "--input file:" + quoted(scratch / "log.wav") + " --roll " +
                             quoted(scratch / "roll.svg"),
                         scratch)
                  .exitCode,
              0);
    for (const char* page : {"roll-001.svg", "roll-002.svg", "roll-003.svg"}) {
        // With --noout xmllint prints no document, and its exit code tells whether the page is
        // well-formed XML.
        EXPECT_EQ(runCommand("xmllint --noout " + quoted(scratch / page), scratch).exitCode, 0);
        EXPECT_NE(readWholeFile(scratch / page).find("<svg"), std::string::npos);
    }
    // The name given serves as a pattern: roll.svg becomes roll-001.svg and so on, and no file of
    // the plain name may appear.
    EXPECT_FALSE(std::filesystem::exists(scratch / "roll.svg"));
    ASSERT_EQ(runCommand(varn + "--input file:" + quoted(scratch / "log.wav") + " --roll " +
                             quoted(scratch / "page.png"),
                         scratch)
                  .exitCode,
              0);
    // The first eight bytes of a PNG are its fixed signature. It holds no zero byte, so comparing
    // with a C string covers all eight.
    for (const char* page : {"page-001.png", "page-002.png", "page-003.png"})
        EXPECT_EQ(readWholeFile(scratch / page).substr(0, 8), "\x89PNG\r\n\x1a\n") << page;
    // Together with the loop above this fixes the count at exactly three pages.
    EXPECT_FALSE(std::filesystem::exists(scratch / "page-004.png"));
    EXPECT_FALSE(std::filesystem::exists(scratch / "page.png"));
}

TEST(Roll, TheStripMadeFromAWavLogIsTheStripMadeLive) {
    ScratchFolder scratch;
    // The keys at 2500 and 2501 are one sample apart, so a replay that applied keys even slightly
    // late or in larger steps would give a different strip.
    const std::string keys = " --keys '700:] 1500:B 2500:[ 2501:] 4000:F' ";
    const auto live = runCommand(varn + "--input noise --range +1 --samples 6000" + keys +
                                     "--record " + quoted(scratch / "log.wav") +
                                     " --roll-layout strip --roll " + quoted(scratch / "live.pbm"),
                                 scratch);
    ASSERT_EQ(live.exitCode, 0) << live.err;
    // The second pass replays at 12.5 samples a second instead of the log's own rate. The strip
    // must still match byte for byte, as it depends on the samples and not on how long they took.
    for (const std::string rate : {"", " --rate 12.5"}) {
        const auto replay =
            runCommand(varn + "--input file:" + quoted(scratch / "log.wav") + " --range +1" + rate +
                           keys + "--roll-layout strip --roll " + quoted(scratch / "later.pbm"),
                       scratch);
        ASSERT_EQ(replay.exitCode, 0) << replay.err;
        EXPECT_EQ(readWholeFile(scratch / "later.pbm"), readWholeFile(scratch / "live.pbm"))
            << rate;
    }
    const Pbm pbm = readPbm(scratch / "live.pbm");
    EXPECT_TRUE(pbm.whole);
    EXPECT_EQ(pbm.height, 73);
    // The same strip as a 1-bit PNG.
    ASSERT_EQ(runCommand(varn + "--input file:" + quoted(scratch / "log.wav") + " --range +1" +
                             keys + "--roll-layout strip --roll " + quoted(scratch / "strip.png"),
                         scratch)
                  .exitCode,
              0);
    const std::string png = readWholeFile(scratch / "strip.png");
    // An 8-byte signature, then the header chunk's 4-byte length, 4-byte type, 13 data bytes and
    // 4-byte checksum make 33 bytes. The check comes first so that the fixed offsets below stay
    // inside the string.
    ASSERT_GT(png.size(), 33u);
    EXPECT_EQ(png.substr(12, 4), "IHDR");
    // The header's data starts at byte 16 with width and height, four bytes each, which puts the
    // bit depth at 24 and the colour type at 25.
    EXPECT_EQ(uint8_t(png[24]), 1); // bit depth
    EXPECT_EQ(uint8_t(png[25]), 0); // grey
}

TEST(Roll, MarksAndTheStartSurviveALogAndItsReplay) {
    ScratchFolder scratch;
    const std::string marks = " --marks '1200:start 2500:valve-open 2500:second' ";
    ASSERT_EQ(runCommand(varn + "--input sine:1 --samples 4000" + marks + "--record " +
                             quoted(scratch / "log.csv"),
                         scratch)
                  .exitCode,
              0);
    const std::string csv = readWholeFile(scratch / "log.csv");
    EXPECT_TRUE(std::regex_search(
        csv,
        std::regex("\n# start "
                   "[0-9]{4}-[0-9]{2}-[0-9]{2}T[0-9]{2}:[0-9]{2}:[0-9]{2}[+-][0-9]{2}:[0-9]{2}\n")))
        << csv.substr(0, 200);
    // Rows give the sample's index and its time: 1199 / 200 is 5.995 seconds, and 1200 / 200 is
    // written as a plain 6.
    EXPECT_NE(csv.find("\n1199,5.995,"), std::string::npos);
    // A mark asked for at 1200 is logged against sample 1199, after that sample's row and before
    // row 1200.
    EXPECT_NE(csv.find("\n# mark 1199 start\n1200,6,"), std::string::npos);
    // Two marks on one sample are both kept, in the order they were given.
    EXPECT_NE(csv.find("\n# mark 2499 valve-open\n# mark 2499 second\n2500,"), std::string::npos);

    ASSERT_EQ(runCommand(varn + "--input sine:1 --samples 4000" + marks + "--record " +
                             quoted(scratch / "log.wav"),
                         scratch)
                  .exitCode,
              0);
    const std::string wav = readWholeFile(scratch / "log.wav");
    EXPECT_TRUE(checkWav(wav).consistent);
    // Other programs see the start in the broadcast extension and the marks as cue points.
    SF_INFO info{};
    SNDFILE* file = sf_open((scratch / "log.wav").c_str(), SFM_READ, &info);
    ASSERT_NE(file, nullptr);
    SF_BROADCAST_INFO broadcast{};
    // Asserted, not just expected, because the fields compared below mean nothing if the file has
    // no broadcast extension.
    ASSERT_EQ(sf_command(file, SFC_GET_BROADCAST_INFO, &broadcast, sizeof broadcast), SF_TRUE);
    std::smatch start;
    ASSERT_TRUE(
        std::regex_search(wav, start, std::regex("start ((....-..-..)T(..:..:..)[+-]..:..)")));
    // The date and time fields are 10 and 8 characters wide with no terminating zero, so the
    // length has to be passed. Without it the string would run on into the next field.
    EXPECT_EQ(std::string(broadcast.origination_date, 10), start[2].str());
    EXPECT_EQ(std::string(broadcast.origination_time, 8), start[3].str());
    EXPECT_NE(std::string(broadcast.description).find(start[1].str()), std::string::npos);
    EXPECT_EQ(std::string(broadcast.originator), "chartrec");
    // The time reference counts samples since midnight: a start at 10:30:05 is 37805 seconds, or
    // 7561000 samples. Even the last second of a day gives 17279800, so the low 32 bits are
    // enough.
    const int hours = std::stoi(start[3].str().substr(0, 2)),
              minutes = std::stoi(start[3].str().substr(3, 2)),
              seconds = std::stoi(start[3].str().substr(6, 2));
    EXPECT_EQ(broadcast.time_reference_low,
              uint32_t((hours * 3600 + minutes * 60 + seconds) * 200));
    uint32_t cues = 0;
    ASSERT_EQ(sf_command(file, SFC_GET_CUE_COUNT, &cues, sizeof cues), SF_TRUE);
    EXPECT_EQ(cues, 3u);
    SF_CUES points{};
    ASSERT_EQ(sf_command(file, SFC_GET_CUE, &points, sizeof points), SF_TRUE);
    // Cue points use the same numbering as the CSV log: the mark asked for at 1200 stands at 1199.
    EXPECT_EQ(points.cue_points[0].sample_offset, 1199u);
    EXPECT_EQ(points.cue_points[2].sample_offset, 2499u);
    sf_close(file);
    for (const char* label : {"labl", "start", "valve-open"})
        EXPECT_NE(wav.find(label), std::string::npos) << label;

    // The replay makes them again, in a new log and on the roll.
    const auto replay = runCommand(varn + "--input file:" + quoted(scratch / "log.wav") +
                                       " --record " + quoted(scratch / "again.csv") +
                                       " --roll-layout strip --roll " + quoted(scratch / "r.pbm"),
                                   scratch);
    ASSERT_EQ(replay.exitCode, 0) << replay.err;
    const std::string again = readWholeFile(scratch / "again.csv");
    // Still 1199, not 1198: a replay puts a logged mark back on its own sample and does not shift
    // it once more.
    EXPECT_NE(again.find("\n# mark 1199 start\n1200,"), std::string::npos);
    EXPECT_NE(again.find("\n# mark 2499 valve-open\n# mark 2499 second\n2500,"), std::string::npos);
}

TEST(Roll, ARunStoppedByASignalLeavesItsWholeRoll) {
    for (const char* layout : {"strip", "pages"}) {
        // A new folder for each layout, as the file count at the end of the loop must not include
        // the other layout's files.
        ScratchFolder scratch;
        const std::string roll = std::string(layout) == "strip" ? "roll.pbm" : "roll.pdf";
        BackgroundProcess run(varn + "--input sine:1 --record " + quoted(scratch / "log.wav") +
                              " --roll-layout " + layout + " --roll " + quoted(scratch / roll) +
                              " >/dev/null 2>&1");
        // The command sets no number of samples, so the signal is what ends it. The pause gives it
        // time to start and to log something first.
        std::this_thread::sleep_for(std::chrono::milliseconds(400));
        run.signal(SIGTERM);
        // A shell's convention for death by a signal, 143 for SIGTERM. Waiting here also ensures
        // that the files are read after the process has finished with them.
        ASSERT_EQ(run.wait(), 128 + SIGTERM) << layout;
        const WavCheck wav = checkWav(readWholeFile(scratch / "log.wav"));
        ASSERT_TRUE(wav.consistent);
        // Guards against an empty success: with hardly any samples logged, the comparisons below
        // would prove little.
        ASSERT_GT(wav.dataBytes, 1000u);
        size_t rollFiles = 1;
        if (std::string(layout) == "strip") {
            // Every advance of the samples logged: two columns each, in its file or its tiles.
            auto tiles = numberedFiles(scratch / roll);
            // No numbered tiles means that the strip fitted in one file under the name given.
            if (tiles.empty()) tiles.push_back(scratch / roll);
            long width = 0;
            for (const auto& tile : tiles) {
                const Pbm pbm = readPbm(tile);
                EXPECT_TRUE(pbm.whole) << tile;
                width += pbm.width;
            }
            // The division comes first and drops a remainder, so an unfinished advance adds no
            // columns: 1004 bytes give 200 advances and 400 columns.
            EXPECT_EQ(width, long(wav.dataBytes / 5 * 2));
            rollFiles = tiles.size();
        } else {
            EXPECT_EQ(readWholeFile(scratch / roll).substr(0, 5), "%PDF-");
            // A PDF ends with this marker, so finding it shows that the file was completed and not
            // cut off by the signal.
            EXPECT_NE(readWholeFile(scratch / roll).find("%%EOF"), std::string::npos);
        }
        // Nothing but the files asked for: no temporary file is left beside them.
        EXPECT_EQ(folderListing(scratch.path).size(), 1 + rollFiles) << layout;
    }
}

// Peak memory of the largest process of a command, in megabytes.
// The peak memory of a command that must succeed; -1 when it did not.
double peakMegabytes(const std::string& command) {
    const MeasuredRun run = runMeasured(command);
    // A failed command may use little memory, so it must not pass as a small figure. Callers check
    // for a value above 0 before they trust the comparison.
    return run.exitCode == 0 ? run.peakMegabytes : -1;
}

TEST(Roll, MemoryOfALongRunWithARollStaysFlat) {
    ScratchFolder scratch;
    // In the sanitizers' build, memory freed is held back for a while to catch its use: not
    // what a run keeps, so held back only briefly here.
    const std::string varn = "env ASAN_OPTIONS=quarantine_size_mb=1 " + ::varn;
    const auto run = [&](const char* samples, const char* roll) {
        return peakMegabytes(varn + "--input noise --keys '1000:]' --samples " + samples +
                             " --roll " + quoted(scratch / roll) + " 2>/dev/null");
    };
    // The second run is ten times as long as the first, so memory that grows with the length shows
    // up as a difference between them.
    const double shortRun = run("200000", "short.pdf"), longRun = run("2000000", "long.pdf");
    ASSERT_GT(shortRun, 0);
    ASSERT_GT(longRun, 0);
#if !defined(__SANITIZE_ADDRESS__) // where the sanitizers' own memory is not counted in
    EXPECT_LT(longRun, peakMegabytesAllowed);
#endif
    // The extra 1800000 samples would take about 3.6 MB even at two bytes each, so keeping them in
    // memory would already break this limit. As a difference it also holds in the sanitizers'
    // build.
    EXPECT_LT(longRun - shortRun, 3) << shortRun << " MB, then " << longRun << " MB";
    const double strip = peakMegabytes(varn +
                                       "--input noise --samples 2000000 --roll-layout strip "
                                       "--roll " +
                                       quoted(scratch / "long.pbm") + " 2>/dev/null");
    EXPECT_GT(strip, 0);
#if !defined(__SANITIZE_ADDRESS__)
    EXPECT_LT(strip, peakMegabytesAllowed);
#endif
}

TEST(Roll, OutputsThatClashOrCannotBeMadeAreClearErrors) {
    ScratchFolder scratch;
    // `message` is a part of the error text that must appear. Exit code 2 goes with options
    // refused for a clash, 1 with a run that fails later.
    struct Case {
        std::string options;
        int exitCode;
        const char* message;
    };
    const std::vector<Case> cases{
        {"--samples 100 --screenshot " + quoted(scratch / "a.png") +
             " --roll-layout strip --roll " + quoted(scratch / "a.png"),
         2, "--roll"},
        {"--samples 100 --screenshot " + quoted(scratch / "r-002.png") + " --roll " +
             quoted(scratch / "r.png"),
         2, "r-001.png"},
        // A long strip's tiles, whatever their number of digits.
        {"--samples 100 --screenshot " + quoted(scratch / "s-0012.png") +
             " --roll-layout strip --roll " + quoted(scratch / "s.png"),
         2, "s-001.png"},
        {"--samples 100 --input raw:" + quoted(scratch / "s-001.PBM") +
             " --roll-layout strip --roll " + quoted(scratch / "s.pbm"),
         2, "s-001.pbm"},
        // Too short a run to move any paper out of the writing strip.
        {"--samples 3 --roll " + quoted(scratch / "empty.pdf"), 1, "no paper"},
    };
    // The input of the fourth case has to exist. Its ending differs from the tile's just in upper
    // case, and that must still count as a clash.
    std::ofstream(scratch / "s-001.PBM") << "a raw input";
    for (const Case& c : cases) {
        // Cases that name their own input keep it; the others get a plain sine.
        const std::string input =
            c.options.find("--input") == std::string::npos ? "--input sine:1 " : "";
        const auto result = runCommand(varn + input + c.options, scratch);
        EXPECT_EQ(result.exitCode, c.exitCode) << c.options << result.err;
        EXPECT_NE(result.err.find(c.message), std::string::npos) << result.err;
        // One newline means one line of error, without usage text or follow-up messages.
        EXPECT_EQ(std::count(result.err.begin(), result.err.end(), '\n'), 1) << result.err;
    }
    // A refused or failed run leaves no output behind, neither an empty roll nor the screenshot
    // that clashed with it.
    EXPECT_FALSE(std::filesystem::exists(scratch / "empty.pdf"));
    EXPECT_FALSE(std::filesystem::exists(scratch / "a.png"));
}

} // namespace
