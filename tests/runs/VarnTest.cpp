// varn as a person runs it: bad options refused before anything runs, a headless chart pixel for
// pixel as the module draws it in-process, Esc and error reports as the module ends.
#include "support/Programs.h"
#include "support/TestMachine.h"

#include <fstream>
#include <gtest/gtest.h>

namespace {

const std::string varn = VARN_PROGRAM;

TEST(Varn, BadOptionsFailBeforeAnythingRuns) {
    ScratchFolder scratch;
    for (const std::string options :
         {"--bogus", "--keys '5:ESCAPE'", "--input raw:/nonexistent", "--port 0x400", "--range 3",
          "--card 1z", "--samples x", "--screenshot out.bmp", "--tail abc --port 544",
          "--video window3d", "--roll out.gif", "--roll x.pdf --roll-row 0", "--marks 12",
          "--roll-layout strip"}) {
        const auto result = runCommand(varn + " " + options, scratch);
        EXPECT_EQ(result.exitCode, 2) << options;
        EXPECT_EQ(result.out, "") << options;
        EXPECT_EQ(std::count(result.err.begin(), result.err.end(), '\n'), 1)
            << options << result.err;
    }
}

// The chart as the module draws it in-process, for the same input and keys.
RgbFrame chartInProcess(const std::vector<uint8_t>& input, const std::string& keys,
                        uint64_t samples) {
    TestMachine test;
    test.host.values = input;
    test.machine.video.setMode(graphicsMode640x480);
    test.machine.video.loadGraphicsFont8x8();
    test.host.script(keys);
    runWholeModule(test, samples);
    RgbFrame frame;
    test.machine.video.render(frame);
    return frame;
}

TEST(Varn, AHeadlessRunDrawsTheChartPixelForPixel) {
    ScratchFolder scratch;
    std::vector<uint8_t> bytes;
    for (int i = 0; i < 256; ++i)
        bytes.push_back(uint8_t(i * 7 % 256));
    std::ofstream(scratch / "input.raw", std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    const std::string keys = "100:B 300:] 400:f 900:[";
    const auto result = runCommand(varn + " --input raw:" + (scratch / "input.raw").string() +
                                       " --samples 1500 --keys '" + keys + "' --screenshot " +
                                       (scratch / "chart.ppm").string(),
                                   scratch);
    ASSERT_EQ(result.exitCode, 0) << result.err;
    const PpmImage image = readPpm(scratch / "chart.ppm");
    ASSERT_EQ(image.width, 640);
    ASSERT_EQ(image.height, 200);
    const RgbFrame expected = chartInProcess(bytes, keys, 1500);
    EXPECT_EQ(image.pixels, expected.pixels);
    // Green ink and background after B, blue paper and housing after F.
    EXPECT_EQ(image.at(10, 10), (std::array<uint8_t, 3>{0, 0xAA, 0}));
    EXPECT_EQ(image.at(600, 45), (std::array<uint8_t, 3>{0, 0, 0xAA}));
}

// --samples N shows N whole passes whoever answers at the card's ports: a card hearing 0xFF, or
// the floating bus's 0xFF with no card there or the card at another address, where the passes
// are counted at the key poll.
TEST(Varn, TheScreenShowsExactlyTheSamplesWithOrWithoutACard) {
    ScratchFolder scratch;
    std::ofstream(scratch / "full.raw", std::ios::binary) << std::string(64, '\xFF');
    const std::string keys = "2:B 40:]";
    for (const std::string& card :
         {"--input raw:" + (scratch / "full.raw").string(), std::string("--card none"),
          std::string("--port 0x300 --card 0x220")})
        for (const uint64_t samples : {1, 41, 538}) {
            const std::string what = card + " --samples " + std::to_string(samples);
            const auto result = runCommand(varn + " --video headless " + what + " --keys '" + keys +
                                               "' --screenshot " + (scratch / "shot.ppm").string(),
                                           scratch);
            ASSERT_EQ(result.exitCode, 0) << what << ": " << result.err;
            const PpmImage image = readPpm(scratch / "shot.ppm");
            ASSERT_EQ(image.width, 640) << what;
            const std::vector<uint8_t> expected = chartInProcess({0xFF}, keys, samples).pixels;
            ASSERT_EQ(image.pixels.size(), expected.size()) << what;
            size_t wrong = 0;
            for (size_t i = 0; i < expected.size(); i += 3)
                wrong += !std::equal(&expected[i], &expected[i] + 3, &image.pixels[i]);
            EXPECT_EQ(wrong, 0u) << "pixels unlike the module's own after " << what;
        }
}

TEST(Varn, EscLeavesTheSuiteScreenOrBringsBackTheDosPrompt) {
    ScratchFolder scratch;
    const auto suite = runCommand(
        varn + " --keys 20:ESC --screenshot " + (scratch / "suite.ppm").string(), scratch);
    EXPECT_EQ(suite.exitCode, 0) << suite.err;
    const PpmImage image = readPpm(scratch / "suite.ppm");
    EXPECT_EQ(image.width, 640);
    EXPECT_EQ(image.height, 480);
    EXPECT_TRUE(
        std::all_of(image.pixels.begin(), image.pixels.end(), [](uint8_t v) { return v == 0; }));
    const auto text = runCommand(varn + " --screen text --keys 20:ESC --screenshot " +
                                     (scratch / "text.ppm").string(),
                                 scratch);
    EXPECT_EQ(text.exitCode, 0);
    EXPECT_EQ(readPpm(scratch / "text.ppm").height, 400);
    EXPECT_EQ(text.out, "\n"); // the start-up's empty line, echoed from the text screen
}

TEST(Varn, ErrorReportsReachStandardOutputFromTheGraphicsScreen) {
    ScratchFolder scratch;
    const auto result = runCommand(varn + " --tail 'AB9E9 xxxx' --samples 10", scratch);
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_EQ(result.out, "Overflow in module CHARTREC at address 2100:0010\n");
}

} // namespace
