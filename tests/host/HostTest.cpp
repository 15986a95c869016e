/*
 * Checks the host's parts that turn text into settings, scripts and signals, and those that write
 * logs and screenshots. Key and mark scripts share the form pass:value and come back sorted by
 * pass; machine options are checked as typed strings and also sent through one encoded string and
 * back. Most refusals are checked for a message as well as for the failure. Tests that need files
 * make them in a ScratchFolder of their own.
 */
#include "host/base/LogMetadata.h"
#include "host/options/KeyScript.h"
#include "host/options/MachineOptions.h"
#include "host/options/MarkScript.h"
#include "host/output/Screenshot.h"
#include "host/sources/SignalSources.h"
#include "support/Programs.h"

#include <fstream>
#include <gtest/gtest.h>

namespace {

TEST(KeyScript, ParsesPassesAndKeyNames) {
    std::string error;
    const auto keys =
        parseKeyScript("  900:ESC 100:F\t250:]  100:f 3:up 4:F12 5:CTRL-BREAK 6::", error);
    ASSERT_TRUE(keys) << error;
    // Sorted by pass, and keys of the same pass keep the script's order, so 'F' stays before 'f'
    // at 100. The first colon ends the pass, which makes "6::" the key ':'. Key names may be in
    // lower case, as "up" is, but a single character keeps its case.
    const std::vector<std::pair<uint64_t, Keystroke>> expected{
        {3, keystroke(0x48, 0)},  {4, keystroke(0x86, 0)},   {5, ctrlBreakKeystroke},
        {6, keystroke(0, ':')},   {100, keystroke(0, 'F')},  {100, keystroke(0, 'f')},
        {250, keystroke(0, ']')}, {900, keystroke(0x01, 27)}};
    ASSERT_EQ(keys->size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ((*keys)[i].pass, expected[i].first) << i;
        EXPECT_EQ((*keys)[i].key, expected[i].second) << i;
    }
}

TEST(KeyScript, RejectsBadWords) {
    // Passes count from 1, so 0 is refused like a negative number. The twenty nines exceed the
    // largest 64-bit value, about 1.8e19, and must fail rather than wrap round to some other pass.
    for (const char* script : {"F", "0:F", "x:F", "10:", "10:ESCAPE", "10:F13", ":F", "-1:F",
                               "99999999999999999999:F"}) {
        std::string error;
        EXPECT_FALSE(parseKeyScript(script, error)) << script;
        EXPECT_FALSE(error.empty());
    }
}

TEST(MachineOptions, CheckTheirValues) {
    struct Case {
        TypedMachineOptions arguments;
        bool good;
    };
    // Options left out are empty and count as not given. Card addresses are hexadecimal, and
    // 0x10000 is one past the 16-bit port range. Some options are good only together: a .pbm roll
    // needs the strip layout, the strip takes no rollRow, and neither layout nor row is accepted
    // without a roll. "nan" needs a row of its own because it compares false with both limits of a
    // range.
    const std::vector<Case> cases{
        {{}, true},
        {{.card = "none"}, true},
        {{.card = "220h"}, true},
        {{.card = "0x10000"}, false},
        {{.card = "abc"}, false},
        {{.input = "sine:0.5"}, true},
        {{.input = "sine:-1"}, false},
        {{.input = "sine:"}, false},
        {{.input = "tone:5"}, false},
        {{.input = "raw:/nonexistent/file"}, true}, // opened by the run, not by the options
        {{.rate = "0"}, false},
        {{.rate = "44100"}, true},
        {{.video = "window3d"}, false},
        {{.video = "terminal"}, true},
        {{.samples = "-5"}, false},
        {{.samples = "10"}, true},
        {{.keys = "1:NOPE"}, false},
        {{.screenshot = "out.gif"}, false},
        {{.screenshot = "/nonexistent/folder/out.png"}, false},
        {{.screen = "suite"}, true},
        {{.screen = "desktop"}, false},
        {{.adapter = "cga"}, true},
        {{.adapter = "hercules"}, false},
        {{.roll = "roll.pdf"}, true},
        {{.roll = "roll.svg"}, true},
        {{.roll = "roll.png"}, true},
        {{.roll = "roll.pbm"}, false}, // the strip's form
        {{.roll = "roll.pbm", .rollLayout = "strip"}, true},
        {{.roll = "roll.pdf", .rollLayout = "strip"}, false},
        {{.roll = "roll.pdf", .rollLayout = "scroll"}, false},
        {{.roll = "/nonexistent/folder/roll.pdf"}, false},
        {{.roll = "roll.pdf", .rollRow = "3600"}, true},
        {{.roll = "roll.pdf", .rollRow = "0.5"}, false},
        {{.roll = "roll.pdf", .rollRow = "86401"}, false},
        {{.roll = "roll.pdf", .rollRow = "nan"}, false},
        {{.roll = "roll.png", .rollLayout = "strip", .rollRow = "60"}, false},
        {{.rollRow = "60"}, false}, // nothing to lay out
        {{.rollLayout = "strip"}, false},
        {{.marks = "100:start 5:x_1"}, true},
        {{.marks = "100"}, false},
        {{.marks = "0:start"}, false},
        {{.marks = "100:"}, false},
        {{.marks = "100:caf\xc3\xa9"}, false},
        {{.marks = "1:" + std::string(61, 'a')}, false},
    };
    // The error string is new for each case, since it must be empty exactly when the options are
    // good and text from an earlier case would spoil that.
    for (const Case& c : cases) {
        std::string error;
        const bool good = checkMachineOptions(c.arguments, MachineOptions{}, error).has_value();
        EXPECT_EQ(good, c.good) << encodeMachineOptions(c.arguments) << error;
        EXPECT_EQ(error.empty(), good);
    }
}

TEST(MachineOptions, TravelThroughTheEnvironmentVariable) {
    // Values with spaces and colons must come back whole, so neither can end a value in the
    // encoded form.
    TypedMachineOptions sent{.card = "0x240",
                             .input = "sine:3",
                             .samples = "7",
                             .keys = "1:F 2:ESC",
                             .screenshot = "a b.png",
                             .roll = "my roll.pdf",
                             .rollLayout = "pages",
                             .rollRow = "120",
                             .marks = "10:a 20:b"};
    TypedMachineOptions received;
    std::string error;
    ASSERT_TRUE(decodeMachineOptions(encodeMachineOptions(sent), received, error));
    EXPECT_EQ(received.card, "0x240");
    EXPECT_EQ(received.keys, "1:F 2:ESC");
    EXPECT_EQ(received.screenshot, "a b.png");
    // The rate was not set in what was sent; it arrives empty, not as a default, so the receiver
    // can still tell that it was not given.
    EXPECT_EQ(received.rate, "");
    EXPECT_EQ(received.roll, "my roll.pdf");
    EXPECT_EQ(received.rollLayout, "pages");
    EXPECT_EQ(received.rollRow, "120");
    EXPECT_EQ(received.marks, "10:a 20:b");
    EXPECT_FALSE(decodeMachineOptions("--bogus\n1\n", received, error));
}

TEST(MarkScript, ParsesPassesAndTextsInPassOrder) {
    std::string error;
    const auto marks = parseMarkScript(" 900:end 100:start\t100:again 7:a:b", error);
    ASSERT_TRUE(marks) << error;
    // As with keys, marks of one pass stay in script order, "start" before "again", and only the
    // first colon divides: "7:a:b" is the text "a:b" at pass 7.
    const std::vector<ScriptedMark> expected{
        {7, "a:b"}, {100, "start"}, {100, "again"}, {900, "end"}};
    EXPECT_EQ(*marks, expected);
    for (const char* script : {"x:a", ":a", "-1:a", "99999999999999999999:a", "5:\x01"}) {
        EXPECT_FALSE(parseMarkScript(script, error)) << script;
        EXPECT_FALSE(error.empty());
    }
}

TEST(LogMetadata, KeepsMarksAndReadsTheStartBack) {
    const LogMetadata metadata{
        12.5, "2026-12-23T15:04:05+01:00", {{10, 25}}, {{99, "start"}, {1234, "a:b"}}};
    const std::string text = formatLogMetadata(metadata);
    EXPECT_NE(text.find("\nmark 1234 a:b\n"), std::string::npos) << text;
    const auto back = parseLogMetadata(text);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->marks, metadata.marks);
    EXPECT_EQ(back->rateChanges, metadata.rateChanges);
    // The heading and rate are the same in both texts, so it is the mark line that fails: first
    // for a pass that is no number, then for a missing text.
    EXPECT_FALSE(parseLogMetadata("chartrec sample log 1\nrate 1\nmark x y\n"));
    EXPECT_FALSE(parseLogMetadata("chartrec sample log 1\nrate 1\nmark 5\n"));
    // The local time is written with its offset from UTC, so reading it back must give the same
    // second in whatever time zone the test runs. The number is the moment of the start time
    // above, 14:04:05 in UTC.
    const auto moment = parseIsoTime(isoLocalTime(1798034645));
    ASSERT_TRUE(moment);
    EXPECT_EQ(moment->epochSeconds, 1798034645);
}

TEST(SignalSources, RawFilesLoopAndMustHoldBytes) {
    ScratchFolder scratch;
    // The temporary stream closes at the end of the statement, so the bytes are in the file before
    // it is opened below. The next line writes nothing and just creates the file.
    std::ofstream(scratch / "three.raw", std::ios::binary) << "\x01\x02\x03";
    std::ofstream(scratch / "empty.raw", std::ios::binary);
    std::string error;
    auto source = openSignalSource("raw:" + (scratch / "three.raw").string(), {}, error);
    ASSERT_TRUE(source) << error;
    // Borrowed from source, which must outlive it.
    AnalogInput* input = source->input.get();
    std::vector<int> bytes;
    for (int i = 0; i < 7; ++i)
        bytes.push_back(input->convert(i));
    EXPECT_EQ(bytes, (std::vector<int>{1, 2, 3, 1, 2, 3, 1}));
    EXPECT_FALSE(openSignalSource("raw:" + (scratch / "empty.raw").string(), {}, error));
    EXPECT_NE(error.find("empty"), std::string::npos);
    EXPECT_FALSE(openSignalSource("raw:" + scratch.path.string(), {}, error)); // a folder
}

TEST(SignalSources, SineIsFullScaleInEmulatedTime) {
    std::string error;
    auto source = openSignalSource("sine:1", {}, error);
    ASSERT_TRUE(source);
    AnalogInput* sine = source->input.get();
    // The level is 128 + 127 * sin: 128 at the start, 255 after a quarter of the one-second period
    // and 1 after three quarters, so 0 is not reached. A million whole periods later the quarter
    // must still give 255.
    EXPECT_EQ(sine->convert(0.0), 128);
    EXPECT_EQ(sine->convert(0.25), 255);
    EXPECT_EQ(sine->convert(0.75), 1);
    EXPECT_EQ(sine->convert(1e6 + 0.25), 255);
}

TEST(Screenshot, WritesPpmAndPngByExtension) {
    ScratchFolder scratch;
    // Two pixels in one row, three bytes each.
    RgbFrame frame{2, 1, {1, 2, 3, 4, 5, 6}};
    std::string error;
    ASSERT_TRUE(writeScreenshot(frame, (scratch / "a.ppm").string(), error)) << error;
    const PpmImage image = readPpm(scratch / "a.ppm");
    EXPECT_EQ(image.width, 2);
    EXPECT_EQ(image.pixels, frame.pixels);
    ASSERT_TRUE(writeScreenshot(frame, (scratch / "a.PNG").string(), error)) << error;
    // The extension's case does not matter. A PNG file starts with one byte that is not text, then
    // the letters PNG, hence the offset 1.
    EXPECT_EQ(readWholeFile(scratch / "a.PNG").substr(1, 3), "PNG");
    EXPECT_FALSE(writeScreenshot(frame, (scratch / "none/a.png").string(), error));
    EXPECT_FALSE(error.empty());
    // Screenshots taken by hotkey never replace one another.
    EXPECT_EQ(writeNewScreenshot(frame, (scratch / "hot").string(), error),
              (scratch / "hot.png").string());
    // The same name again: hot.png exists by now, so the second picture goes to hot-2.png.
    EXPECT_EQ(writeNewScreenshot(frame, (scratch / "hot").string(), error),
              (scratch / "hot-2.png").string());
}

} // namespace
