// A replay of several sample logs and folders named one --input each: joined in the order of
// their first samples' times whatever the order given, with the gap between two marked, CSV
// segments as WAV ones; and what cannot be such a replay refused in one line.
#include "host/base/Durations.h"
#include "support/Processes.h"
#include "support/RecordFiles.h"

#include <gtest/gtest.h>

namespace {

const std::string varn = std::string(VARN_PROGRAM) + " --video headless ";

std::string quotedPath(const std::filesystem::path& path) {
    return "'" + path.string() + "'";
}

std::vector<std::string> markTexts(const RunFacts& facts) {
    std::vector<std::string> texts;
    for (const RunMark& mark : facts.marks)
        texts.push_back(mark.text);
    return texts;
}

// A run's record in CSV segments of ten minutes, beside one log of the whole run, replayed from
// its folder and from lists of its files: the samples of the files given, once each in time's
// order, their marks, and a gap marked where a file is left out of the middle.
TEST(ReplayList, FilesAndFoldersReplayAsOneRunInTheOrderOfTheirStarts) {
    ScratchFolder scratch;
    const auto made =
        runCommand(varn +
                       "--input noise:0.7 --rate 5 --duration 35m --marks "
                       "'2000:early 9000:late' --record " +
                       quotedPath(scratch / "whole.csv") + " --record-dir " +
                       quotedPath(scratch / "d") + " --segment 10m --record-format csv",
                   scratch);
    ASSERT_EQ(made.exitCode, 0) << made.err;
    const RecordedSegment whole = readCsvSegment(scratch / "whole.csv");
    // Names that a list separated by commas or colons would cut apart.
    std::vector<std::filesystem::path> files;
    std::vector<RecordedSegment> segments;
    for (const auto& written : recordFiles(scratch / "d")) {
        files.push_back(scratch / ("part " + std::to_string(files.size()) + ",a:b.csv"));
        std::filesystem::copy_file(written, files.back());
        segments.push_back(readCsvSegment(written));
    }
    ASSERT_GE(files.size(), 4u);
    // The second and third in a folder of their own, for a list that names a folder.
    std::filesystem::create_directory(scratch / "middle");
    for (const size_t i : {1, 2})
        std::filesystem::copy_file(files[i], scratch / "middle" / files[i].filename());

    std::vector<std::string> lastFirst,
        aFolderAmong{files[0].string(), (scratch / "middle").string()};
    std::vector<size_t> every;
    for (size_t i = 0; i < files.size(); ++i) {
        lastFirst.insert(lastFirst.begin(), files[i].string());
        every.push_back(i);
        if (i >= 3) aFolderAmong.push_back(files[i].string());
    }
    struct Case {
        const char* name;
        std::vector<std::string> inputs;
        std::vector<size_t> replayed; // the files whose samples the replay holds, in order
    };
    const std::vector<Case> cases{
        {"the record folder", {(scratch / "d").string() + "/"}, every},
        {"every file, last first", lastFirst, every},
        {"a file, a folder and the rest", aFolderAmong, every},
        {"the second left out", {files[2].string(), files[0].string()}, {0, 2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string inputs;
        for (const std::string& input : c.inputs)
            inputs += " --input 'file:" + input + "'";
        const auto back =
            runCommand(varn + inputs + " --record " + quotedPath(scratch / "back.csv"), scratch);
        ASSERT_EQ(back.exitCode, 0) << back.err;
        const RecordedSegment replay = readCsvSegment(scratch / "back.csv");
        std::filesystem::remove(scratch / "back.csv");
        std::vector<uint8_t> expected;
        std::vector<std::string> marks;
        for (size_t n = 0; n < c.replayed.size(); ++n) {
            const size_t i = c.replayed[n];
            if (n > 0 && i != c.replayed[n - 1] + 1) marks.push_back("gap");
            for (const RunMark& mark : segments[i].facts.marks)
                marks.push_back(mark.text);
            expected.insert(expected.end(), segments[i].raw.begin(), segments[i].raw.end());
        }
        if (c.replayed.size() == files.size()) {
            EXPECT_TRUE(expected == whole.raw);
        }
        EXPECT_TRUE(replay.raw == expected)
            << replay.raw.size() << " samples against " << expected.size();
        std::vector<std::string> texts = markTexts(replay.facts);
        for (std::string& text : texts)
            if (text.rfind("gap ", 0) == 0) {
                // The file left out: ten minutes of the station off.
                const auto gap = parseDuration(text.substr(4));
                ASSERT_TRUE(gap) << text;
                EXPECT_NEAR(*gap, 600, 1) << text;
                text = "gap";
            }
        EXPECT_EQ(texts, marks);
    }
}

// What is not a replay of several logs of ours that tell their starts is refused in one line,
// before the run starts.
TEST(ReplayList, WhatCannotBeJoinedIsRefusedInOneLine) {
    ScratchFolder scratch;
    const auto made = runCommand(varn + "--input sine:1 --rate 5 --duration 2s --record " +
                                     quotedPath(scratch / "good.csv"),
                                 scratch);
    ASSERT_EQ(made.exitCode, 0) << made.err;
    const auto write = [&](const std::string& name, const std::string& text) {
        std::ofstream(scratch / name, std::ios::binary) << text;
        return (scratch / name).string();
    };
    const std::string good = (scratch / "good.csv").string();
    const std::string noStart =
        write("nostart.csv", "# chartrec sample log\n# rate 5\nsample,seconds,raw\n0,0,128\n");
    const std::string notes = write("notes.txt", "not a log\n");
    const std::string seed = write("day.mseed", std::string(512, '\0'));
    std::filesystem::create_directory(scratch / "seeds");
    write("seeds/T13.mseed", std::string(512, '\0'));
    const struct {
        std::vector<std::string> inputs;
        std::string error;
    } cases[]{
        {{good, noStart}, "sample log '" + noStart + "' does not say when it started"},
        {{notes, good}, "cannot open audio file '" + notes + "'"},
        {{good, seed},
         "'" + seed + "' is miniSEED, which is not replayed; replay a WAV or CSV record"},
        {{(scratch / "seeds").string(), good},
         "record folder '" + (scratch / "seeds").string() +
             "' holds no WAV or CSV sample log (miniSEED is not replayed)"},
        {{good, (scratch / "missing.wav").string()},
         "cannot open audio file '" + (scratch / "missing.wav").string() + "'"},
    };
    for (const auto& c : cases) {
        std::string inputs;
        for (const std::string& input : c.inputs)
            inputs += " --input 'file:" + input + "'";
        SCOPED_TRACE(inputs);
        const auto result = runCommand(varn + inputs, scratch);
        EXPECT_EQ(result.exitCode, 2);
        EXPECT_EQ(result.err.rfind("chartrec: " + c.error, 0), 0u) << result.err;
        EXPECT_EQ(std::count(result.err.begin(), result.err.end(), '\n'), 1) << result.err;
    }
}

} // namespace
