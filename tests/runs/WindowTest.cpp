// The recorder in a real window on an X server of the test's own, driven with xdotool and seen
// through X screenshots.
#include "host/base/Durations.h"
#include "support/LogFiles.h"
#include "support/Processes.h"
#include "support/StripFiles.h"

#include <algorithm>
#include <array>
#include <fstream>
#include <gtest/gtest.h>
#include <vector>

namespace {

using Colour = std::array<uint8_t, 3>;
constexpr Colour blue{0, 0, 0xAA}, green{0, 0xAA, 0}, white{0xFF, 0xFF, 0xFF};

class WindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!programsFound({"Xvfb", "xdotool", "import"}))
            GTEST_SKIP() << "needs Xvfb, xdotool and ImageMagick's import (scripts/setup.sh test)";
        if (!startServer()) GTEST_SKIP() << "Xvfb did not start";
    }

    // An X server of the test's own, in place of the one before; false when it did not start.
    bool startServer() {
        server.reset();
        const auto displayFile = scratch / "display";
        server = std::make_unique<BackgroundProcess>(
            "Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>'" + displayFile.string() +
            "' >/dev/null 2>&1");
        std::filesystem::remove(displayFile);
        if (!waitFor([&] { return readWholeFile(displayFile).find('\n') != std::string::npos; }))
            return false;
        display = ":" + readWholeFile(displayFile).substr(0, readWholeFile(displayFile).find('\n'));
        return true;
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
    // Waits for the recorder's window and gives it the keyboard; false when none came.
    bool focusRecorderWindow() {
        const auto found =
            runCommand(x("timeout 20 xdotool search --sync --name '^chartrec'"), scratch);
        if (found.out.empty()) return false;
        window = found.out.substr(0, found.out.find('\n'));
        keys("windowfocus --sync " + window);
        return true;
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
    ASSERT_TRUE(focusRecorderWindow()) << readWholeFile(scratch / "out.txt");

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
    // The screenshot is written under a temporary name beside its own and then renamed: wait
    // for the name, then see that nothing else was left once the run has ended.
    const auto dated = [&] {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(scratch.path))
            if (entry.path().filename().string().rfind("chartrec-", 0) == 0)
                names.push_back(entry.path().filename().string());
        return names;
    };
    const auto isPng = [](const std::string& name) {
        return name.size() > 4 && name.compare(name.size() - 4, 4, ".png") == 0;
    };
    ASSERT_TRUE(waitFor([&] {
        const auto names = dated();
        return std::any_of(names.begin(), names.end(), isPng);
    })) << readWholeFile(scratch / "out.txt");
    keys("sleep 0.2 key Escape");
    EXPECT_EQ(recorder.wait(), 0) << readWholeFile(scratch / "out.txt");
    const auto names = dated();
    ASSERT_EQ(names.size(), 1u);
    EXPECT_TRUE(isPng(names[0])) << names[0];
    EXPECT_NE(readWholeFile(scratch / "out.txt").find("chartrec: screenshot chartrec-"),
              std::string::npos);
    const PpmImage end = readPpm(scratch / "end.ppm");
    EXPECT_EQ(end.width, 640);
    EXPECT_EQ(end.height, 480);
}

// The viewer's 640x480 frame as the 960x720 window shows it.
Colour viewerPixel(const PpmImage& image, int fx, int fy) {
    return image.at(int(fx * 1.5 + 0.75), int(fy * 1.5 + 0.75));
}

// The viewer's two strips of paper, as shown.
std::vector<Colour> shownPaper(const PpmImage& image) {
    std::vector<Colour> pixels;
    if (image.width != 960 || image.height != 720) return pixels;
    for (const int top : {56, 266})
        for (int fy = top; fy < top + 146; fy += 3)
            for (int fx = 8; fx < 8 + 624; fx += 2)
                pixels.push_back(viewerPixel(image, fx, fy));
    return pixels;
}

TEST_F(WindowTest, TheRollViewerLooksBackWhileTheRecorderGoesOn) {
    const auto log = scratch / "log.csv";
    BackgroundProcess recorder(
        x(std::string(VARN_PROGRAM) + " --video window --input sine:1 --rate 1000 --record '" +
          log.string() + "' >'" + (scratch / "out.txt").string() + "' 2>&1"));
    ASSERT_TRUE(focusRecorderWindow()) << readWholeFile(scratch / "out.txt");
    ASSERT_TRUE(waitForPixels({{100, 20, blue}, {600, 45, white}}));
    // More paper than the viewer shows at once (400 columns a second), then two marks: one
    // numbered, its prompt kept empty, and one with a text typed at the prompt, whose keys (F
    // and B would recolour paper and ink) the module never sees; one dropped by Esc.
    std::this_thread::sleep_for(std::chrono::milliseconds(3500));
    // (xdotool's type takes every word after it as text.)
    keys("key ctrl+m sleep 0.3 key Return sleep 0.3 key ctrl+m sleep 0.3 type 'fan B'");
    keys("sleep 0.3 key Return sleep 0.3 key ctrl+m sleep 0.3 type 'dropped'");
    keys("sleep 0.3 key Escape sleep 0.5 key ctrl+r");
    // The viewer: its title bar, the paper, the two marks in red across it.
    constexpr Colour titleBar{0x10, 0x20, 0x60}, markRed{0xE0, 0x30, 0x30};
    PpmImage shown;
    ASSERT_TRUE(waitFor(
        [&] {
            shown = grab();
            return shown.width == 960 && viewerPixel(shown, 2, 2) == titleBar;
        },
        30));
    int red = 0;
    for (const int fy : {100, 300})
        for (int fx = 8; fx < 632; ++fx)
            red += viewerPixel(shown, fx, fy) == markRed;
    EXPECT_EQ(red, 2) << "the marks across the paper";
    // Following the pen, the paper moves on while it is shown.
    std::this_thread::sleep_for(std::chrono::milliseconds(600));
    EXPECT_NE(shownPaper(grab()), shownPaper(shown));
    // Looking back holds it; a letter typed here goes nowhere.
    keys("key f key Left");
    std::this_thread::sleep_for(std::chrono::milliseconds(400));
    const std::vector<Colour> held = shownPaper(grab());
    const auto rows = [&] {
        const std::string text = readWholeFile(log);
        return std::count(text.begin(), text.end(), '\n');
    };
    const auto rowsBefore = rows();
    std::this_thread::sleep_for(std::chrono::milliseconds(1000));
    EXPECT_EQ(shownPaper(grab()), held);
    // Behind the viewer the recorder went on sampling, written through a second at a time.
    EXPECT_TRUE(waitFor([&] { return rows() > rowsBefore + 150; }, 5));
    // Back to the recorder: the chart in its colours, the f never reached it; Esc now does.
    keys("key Escape");
    ASSERT_TRUE(waitForPixels({{100, 20, blue}, {600, 45, white}}));
    keys("key Escape");
    EXPECT_EQ(recorder.wait(), 0) << readWholeFile(scratch / "out.txt");
    const std::string out = readWholeFile(scratch / "out.txt");
    EXPECT_NE(out.find("mark M1 after sample"), std::string::npos) << out;
    EXPECT_NE(out.find("mark fan B after sample"), std::string::npos) << out;
    EXPECT_EQ(out.find("dropped"), std::string::npos) << out;
    const std::string text = readWholeFile(log);
    EXPECT_NE(text.find("\n# mark "), std::string::npos);
    EXPECT_NE(text.find(" fan B\n"), std::string::npos);
    EXPECT_EQ(text.find("dropped"), std::string::npos);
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

TEST_F(WindowTest, LosingTheDisplayEndsTheRunAsAClosedWindowDoesWithItsFilesWhole) {
    struct Case {
        const char* how;
        const char* xdotool; // what loses the display; none: the X server is ended
        const char* line;
    };
    const std::vector<Case> cases{
        {"the X server ends", nullptr, "chartrec: the display was lost\n"},
        // As xkill does, and a window manager's forced close.
        {"the X server drops the client", "windowkill", "chartrec: the display was lost\n"},
        {"another client destroys the window", "windowclose",
         "chartrec: the window was destroyed\n"},
    };
    for (const Case& lost : cases) {
        SCOPED_TRACE(lost.how);
        if (&lost != &cases.front()) {
            ASSERT_TRUE(startServer());
        }
        const auto file = [&](const char* name) {
            std::filesystem::remove(scratch / name);
            return "'" + (scratch / name).string() + "'";
        };
        BackgroundProcess recorder(
            x(std::string(VARN_PROGRAM) + " --video window --input sine:1 --rate 1000 --record " +
              file("log.wav") + " --roll-layout strip --roll " + file("roll.pbm") +
              " --screenshot " + file("end.png") + " >" + file("out.txt") + " 2>&1"));
        ASSERT_TRUE(focusRecorderWindow()) << readWholeFile(scratch / "out.txt");
        // Past the log's first keeping, so that what comes after it is what is at stake.
        ASSERT_TRUE(
            waitFor([&] { return checkWav(readWholeFile(scratch / "log.wav")).dataBytes > 1500; }));
        if (lost.xdotool)
            keys(std::string(lost.xdotool) + " " + window);
        else
            server->signal(SIGTERM);
        EXPECT_EQ(recorder.wait(), 3) << readWholeFile(scratch / "out.txt");
        const WavCheck wav = checkWav(readWholeFile(scratch / "log.wav"));
        EXPECT_TRUE(wav.consistent);
        // The roll and the log both reach the run's end: two columns for every five samples.
        const Pbm roll = readPbm(scratch / "roll.pbm");
        EXPECT_TRUE(roll.whole);
        EXPECT_EQ(roll.width, long(wav.dataBytes / 5 * 2));
        // The one line, then the account of each file as after any other end.
        EXPECT_EQ(readWholeFile(scratch / "out.txt"),
                  std::string(lost.line) + "chartrec: log written: '" +
                      (scratch / "log.wav").string() + "', " + std::to_string(wav.dataBytes) +
                      " samples, " + durationText(double(wav.dataBytes) / 1000) + "\n" +
                      "chartrec: screenshot written: '" + (scratch / "end.png").string() +
                      "', 640x200\n" + "chartrec: roll written: '" +
                      (scratch / "roll.pbm").string() + "', " + std::to_string(roll.width) +
                      " columns\n");
        EXPECT_TRUE(std::filesystem::exists(scratch / "end.png"));
    }
}

} // namespace
