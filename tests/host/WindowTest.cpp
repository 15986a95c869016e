// The recorder in a real window on an X server of the test's own, driven with xdotool and seen
// through X screenshots.
#include "support/Processes.h"

#include <array>
#include <fstream>
#include <gtest/gtest.h>

namespace {

using Colour = std::array<uint8_t, 3>;
constexpr Colour blue{0, 0, 0xAA}, green{0, 0xAA, 0}, white{0xFF, 0xFF, 0xFF};

class WindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!programsFound({"Xvfb", "xdotool", "import"}))
            GTEST_SKIP() << "needs Xvfb, xdotool and ImageMagick's import (scripts/setup.sh test)";
        const auto displayFile = scratch / "display";
        server = std::make_unique<BackgroundProcess>(
            "Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>'" + displayFile.string() +
            "' >/dev/null 2>&1");
        if (!waitFor([&] { return readWholeFile(displayFile).find('\n') != std::string::npos; }))
            GTEST_SKIP() << "Xvfb did not start";
        display = ":" + readWholeFile(displayFile).substr(0, readWholeFile(displayFile).find('\n'));
    }

    std::string x(const std::string& command) const {
        return "env DISPLAY=" + display + " " + command;
    }
    // The window's content; empty when it cannot be grabbed.
    PpmImage grab() const {
        const auto file = scratch / "grab.ppm";
        std::filesystem::remove(file);
        runCommand(x("import -window " + window + " -depth 8 ppm:'" + file.string() + "'"),
                   scratch);
        return readPpm(file);
    }
    // A pixel of the 640x200 chart screen as the 960x720 window shows it: 4:3, 1.5 times.
    static Colour chartPixel(const PpmImage& image, int cx, int cy) {
        return image.at(int(cx * 1.5 + 0.75), int(cy * 3.6 + 1.8));
    }
    bool waitForPixels(const std::vector<std::tuple<int, int, Colour>>& expected) {
        // Generous: a sanitised build on a busy machine draws slowly.
        return waitFor(
            [&] {
                const PpmImage image = grab();
                if (image.width != 960 || image.height != 720) return false;
                for (const auto& [cx, cy, colour] : expected)
                    if (chartPixel(image, cx, cy) != colour) return false;
                return true;
            },
            60);
    }
    void keys(const std::string& xdotoolArguments) {
        runCommand(x("xdotool " + xdotoolArguments), scratch);
    }

    ScratchFolder scratch;
    std::unique_ptr<BackgroundProcess> server;
    std::string display;
    std::string window;
};

TEST_F(WindowTest, KeysRecolourAndRedrawTheChart) {
    // In the scratch folder, where the screenshot hotkey writes.
    BackgroundProcess recorder(
        "env -C '" + scratch.path.string() + "' " +
        x(std::string(VARN_PROGRAM) + " --video window --input dc:0 --rate 200 --screenshot '" +
          (scratch / "end.ppm").string() + "' >'" + (scratch / "out.txt").string() + "' 2>&1"));
    const auto found =
        runCommand(x("timeout 20 xdotool search --sync --name '^chartrec'"), scratch);
    ASSERT_FALSE(found.out.empty()) << readWholeFile(scratch / "out.txt");
    window = found.out.substr(0, found.out.find('\n'));
    keys("windowfocus --sync " + window);

    // Blue ink and background, white paper and housing, at the CRT's shape.
    ASSERT_TRUE(waitForPixels({{100, 20, blue}, {600, 45, white}}));
    keys("key f"); // paper and housing: colour 1, blue
    ASSERT_TRUE(waitForPixels({{100, 20, blue}, {600, 45, blue}}));
    keys("key b"); // ink and background: colour 2, green
    ASSERT_TRUE(waitForPixels({{100, 20, green}, {600, 45, blue}}));
    // Let the paper reach x 300, then go fast and hold the machine right after the redraw.
    ASSERT_TRUE(waitForPixels({{300, 58, blue}, {300, 70, blue}}));
    keys("key bracketright sleep 0.5 key Pause");
    ASSERT_TRUE(waitFor([&] {
        return runCommand(x("xdotool getwindowname " + window), scratch).out.find("paused") !=
               std::string::npos;
    }));
    const PpmImage held = grab();
    ASSERT_EQ(held.width, 960);
    EXPECT_EQ(chartPixel(held, 300, 70), green); // the chart was wiped
    EXPECT_EQ(chartPixel(held, 525, 70), blue);  // new paper from the pen
    EXPECT_EQ(chartPixel(held, 600, 45), blue);  // the colours survived the redraw
    EXPECT_EQ(chartPixel(held, 100, 20), green);
    keys("key Pause key ctrl+F5");
    const auto dated = [&] {
        for (const auto& entry : std::filesystem::directory_iterator(scratch.path))
            if (entry.path().filename().string().rfind("chartrec-", 0) == 0) return entry.path();
        return std::filesystem::path();
    };
    ASSERT_TRUE(waitFor([&] { return !dated().empty(); })) << readWholeFile(scratch / "out.txt");
    EXPECT_EQ(dated().extension(), ".png");
    keys("sleep 0.2 key Escape");
    EXPECT_EQ(recorder.wait(), 0) << readWholeFile(scratch / "out.txt");
    EXPECT_NE(readWholeFile(scratch / "out.txt").find("chartrec: screenshot chartrec-"),
              std::string::npos);
    const PpmImage end = readPpm(scratch / "end.ppm");
    EXPECT_EQ(end.width, 640);
    EXPECT_EQ(end.height, 480);
}

TEST_F(WindowTest, SigtermEndsAWindowRunAndKeepsItsFiles) {
    BackgroundProcess recorder(x(std::string(VARN_PROGRAM) +
                                 " --video window --input sine:2 --record '" +
                                 (scratch / "log.csv").string() + "' --screenshot '" +
                                 (scratch / "end.png").string() + "' >/dev/null 2>&1"));
    const auto found =
        runCommand(x("timeout 20 xdotool search --sync --name '^chartrec'"), scratch);
    ASSERT_FALSE(found.out.empty());
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    recorder.signal(SIGTERM);
    EXPECT_EQ(recorder.wait(), 128 + SIGTERM);
    EXPECT_TRUE(std::filesystem::exists(scratch / "end.png"));
    const std::string log = readWholeFile(scratch / "log.csv");
    EXPECT_NE(log.find("\nsample,seconds,raw\n0,0,"), std::string::npos);
    EXPECT_EQ(log.back(), '\n');
}

} // namespace
