// The recorder in a pseudo-terminal of a known size, seen through pyte's model of a terminal:
// what it draws, the keys typed at it, and the terminal it leaves behind.
#include "support/PtyTerminal.h"

#include <csignal>
#include <sstream>
#include <sys/ioctl.h>

namespace {

constexpr char blue[] = "0000aa", white[] = "ffffff", green[] = "00aa00";

TEST_F(TerminalTest, KeysRecolourTheChartAndEscLeavesTheTerminalAsItWas) {
    start({"--video", "terminal", "--input", "dc:0"}, {"COLORTERM=truecolor"});
    // Blue background, white paper and housing.
    ASSERT_TRUE(waitForChart({{100, 20, blue}, {300, 75, white}, {580, 60, white}}))
        << screen().row(3);
    type("\x03"); // Ctrl-C reaches the module as the character 3, which it ignores
    type("f");    // paper and housing: colour 1, blue
    ASSERT_TRUE(waitForChart({{100, 20, blue}, {300, 75, blue}, {580, 60, blue}}));
    type("B"); // ink and background: colour 2, green
    ASSERT_TRUE(waitForChart({{100, 20, green}, {300, 75, blue}, {580, 60, blue}}));
    type("\x1b");
    EXPECT_EQ(wait(), 0);
    expectRestored();
}

TEST_F(TerminalTest, IsTheDefaultWithoutADisplayAndSignalsRestoreIt) {
    // 256 colours, as COLORTERM does not say 24-bit: blue is the palette's 0000af.
    for (const int signal : {SIGTERM, SIGHUP, SIGINT}) {
        SCOPED_TRACE(signal);
        reset();
        start({"--input", "sine:1"}, {});
        ASSERT_TRUE(waitForChart({{100, 20, "0000af"}, {580, 60, white}}));
        ::kill(child, signal);
        EXPECT_EQ(wait(), 128 + signal);
        expectRestored();
    }
}

TEST_F(TerminalTest, TextScreensAreTextAndAnErrorReportWaitsForAKey) {
    start({"--video", "terminal", "--screen", "text", "--tail", "abc"}, {"COLORTERM=truecolor"});
    // The 80x25 text screen centred: 10 columns in, 2 rows down.
    const auto reportShown = [&] {
        const Screen shown = screen();
        for (int row = 2; row < 27; ++row)
            if (shown.row(row).find("Hit any key to return to system") == 10) return true;
        return false;
    };
    ASSERT_TRUE(waitFor(reportShown, 60)) << written;
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    EXPECT_EQ(::waitpid(child, nullptr, WNOHANG), 0) << "did not wait for a key";
    type("x");
    EXPECT_EQ(wait(), 0);
    expectRestored();
    // What the module wrote reaches standard output once the terminal is back.
    const size_t left = written.rfind("\x1b[?1049l");
    ASSERT_NE(left, std::string::npos);
    EXPECT_NE(written.find("Illegal function call in module CHARTREC", left), std::string::npos);
}

TEST_F(TerminalTest, ALinkTooSlowForTheLastFrameStillGetsTheTerminalBack) {
    start({"--video", "terminal", "--input", "sine:1"}, {});
    ASSERT_TRUE(waitForChart({{100, 20, "0000af"}, {580, 60, white}}));
    // Nothing more is read: the whole frame for a terminal twice the size fills the
    // pseudo-terminal and waits. Read again only once the last frame's 2 s are over, within the
    // restore's own.
    winsize larger{};
    larger.ws_col = static_cast<unsigned short>(2 * columns);
    larger.ws_row = static_cast<unsigned short>(2 * rows);
    ASSERT_EQ(::ioctl(master, TIOCSWINSZ, &larger), 0);
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    ::kill(child, SIGTERM);
    std::this_thread::sleep_for(std::chrono::milliseconds(3000));
    EXPECT_EQ(wait(), 128 + SIGTERM);
    expectRestored();
}

// The process varn started: the module.
pid_t moduleOf(pid_t varn) {
    const std::string path =
        "/proc/" + std::to_string(varn) + "/task/" + std::to_string(varn) + "/children";
    std::istringstream children(readWholeFile(path));
    pid_t module = -1;
    children >> module;
    return module;
}

TEST_F(TerminalTest, AModuleKilledOnTheTerminalHasItGivenBackByVarn) {
    struct Case {
        const char* video;
        int signal;
    };
    // The terminal taken, and, headless, never taken: nothing to give back then.
    const std::vector<Case> cases{
        {"terminal", SIGSEGV}, {"terminal", SIGABRT}, {"terminal", SIGKILL}, {"headless", SIGKILL}};
    for (const auto& [video, signal] : cases) {
        SCOPED_TRACE(std::string(video) + " " + std::to_string(signal));
        reset();
        // A sanitised module dies of the signal too, instead of reporting it.
        start({"--video", video, "--input", "sine:1"},
              {"ASAN_OPTIONS=handle_segv=0:handle_abort=0"});
        const bool taken = std::string(video) == "terminal";
        if (taken) {
            ASSERT_TRUE(waitForChart({{100, 20, "0000af"}, {580, 60, white}}));
        } else {
            std::this_thread::sleep_for(std::chrono::milliseconds(500));
        }
        const pid_t module = moduleOf(child);
        ASSERT_GT(module, 0);
        ::kill(module, signal);
        EXPECT_EQ(wait(), 128 + signal);
        expectRestored();
        // varn's line comes after the terminal is given back, on the main screen where the
        // shell's cursor was: the first row of a new terminal.
        const std::string line = "varn: chartrec was ended by signal " + std::to_string(signal);
        const size_t left = written.rfind("\x1b[?1049l");
        EXPECT_EQ(left != std::string::npos, taken);
        EXPECT_NE(written.find(line, taken ? left : 0), std::string::npos) << written;
        EXPECT_EQ(screen().row(0).find(line), 0u) << screen().row(0);
    }
}

} // namespace
