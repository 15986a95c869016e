// The recorder in a pseudo-terminal of a known size, seen through pyte's model of a terminal:
// what it draws, the keys typed at it, and the terminal it leaves behind.
#include "support/Processes.h"

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <pty.h>
#include <sstream>
#include <sys/ioctl.h>
#include <termios.h>

namespace {

// The terminal's size unless a test asks for another.
constexpr int defaultColumns = 100, defaultRows = 30;

struct Cell {
    std::string foreground, background;
    char32_t symbol = U' ';
};

// What pyte makes of everything the program wrote so far.
struct Screen {
    bool cursorHidden = false, alternate = false;
    int columns = defaultColumns;
    std::vector<Cell> cells;
    const Cell& at(int row, int column) const { return cells[size_t(row * columns + column)]; }
    // A cell's one colour where it is one: a space shows its background.
    std::string colour(int row, int column) const {
        const Cell& cell = at(row, column);
        if (cell.symbol == U' ') return cell.background;
        if (cell.symbol == U'\u2588') return cell.foreground;
        return "mixed";
    }
    std::string row(int index) const {
        std::string text;
        for (int column = 0; column < columns; ++column) {
            const char32_t symbol = at(index, column).symbol;
            text += symbol < 128 ? char(symbol) : '?';
        }
        return text;
    }
};

// The Python that has pyte, if any.
std::string pytePython() {
    for (const char* python : {"/usr/bin/python3", "python3"})
        if (std::system((std::string(python) + " -c 'import pyte' >/dev/null 2>&1").c_str()) == 0)
            return python;
    return "";
}

class TerminalTest : public ::testing::Test {
protected:
    void SetUp() override {
        python = pytePython();
        if (python.empty()) GTEST_SKIP() << "needs python3-pyte (scripts/setup.sh test)";
    }
    void TearDown() override {
        if (child > 0 && exitCode < 0) {
            ::kill(child, SIGKILL);
            ::waitpid(child, nullptr, 0);
        }
        if (master >= 0) ::close(master);
    }

    // Ends what the last start began, for another.
    void reset() {
        TearDown();
        master = -1;
        exitCode = -1;
        written.clear();
    }
    // Starts varn in a new pseudo-terminal with these options and environment settings.
    void start(const std::vector<std::string>& options, const std::vector<std::string>& environment,
               int width = defaultColumns, int height = defaultRows) {
        columns = width;
        rows = height;
        winsize size{};
        size.ws_col = static_cast<unsigned short>(columns);
        size.ws_row = static_cast<unsigned short>(rows);
        child = ::forkpty(&master, nullptr, nullptr, &size);
        ASSERT_GE(child, 0);
        if (child == 0) {
            for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "TMUX", "KITTY_WINDOW_ID",
                                     "COLORTERM", "SDL_VIDEODRIVER"})
                ::unsetenv(name);
            ::setenv("TERM", "xterm-256color", 1);
            for (const std::string& setting : environment)
                ::putenv(const_cast<char*>(setting.c_str()));
            std::vector<char*> argv{const_cast<char*>(VARN_PROGRAM)};
            for (const std::string& option : options)
                argv.push_back(const_cast<char*>(option.c_str()));
            argv.push_back(nullptr);
            ::execv(VARN_PROGRAM, argv.data());
            ::_exit(127);
        }
        ::fcntl(master, F_SETFL, ::fcntl(master, F_GETFL) | O_NONBLOCK);
    }
    // Reads what the program wrote since the last look.
    void pump() {
        char bytes[65536];
        ssize_t got = 0;
        while ((got = ::read(master, bytes, sizeof bytes)) > 0)
            written.append(bytes, size_t(got));
    }
    Screen screen() {
        pump();
        const auto file = scratch / "written.bin";
        std::ofstream(file, std::ios::binary) << written;
        const auto dump =
            runCommand(python + " '" + PYTE_SCREEN_SCRIPT + "' " + std::to_string(columns) + " " +
                           std::to_string(rows) + " '" + file.string() + "'",
                       scratch);
        Screen result;
        result.columns = columns;
        std::istringstream lines(dump.out);
        int hidden = 0, alternate = 0;
        lines >> hidden >> alternate;
        result.cursorHidden = hidden != 0;
        result.alternate = alternate != 0;
        int row = 0, column = 0;
        uint32_t code = 0;
        Cell cell;
        while (lines >> row >> column >> cell.foreground >> cell.background >> code) {
            cell.symbol = char32_t(code);
            result.cells.push_back(cell);
        }
        EXPECT_EQ(result.cells.size(), size_t(columns * rows)) << dump.err;
        result.cells.resize(size_t(columns * rows));
        return result;
    }
    void type(const std::string& keys) {
        ASSERT_EQ(::write(master, keys.data(), keys.size()), ssize_t(keys.size()));
    }
    // The colour at a pixel of the 640x200 chart: on a 100x30 terminal of cells twice as tall as
    // wide, the 4:3 picture is 80x30 cells, 10 columns from the left.
    std::string chartColour(const Screen& shown, int x, int y) const {
        return shown.colour(y * rows / 200, 10 + x * 80 / 640);
    }
    bool waitForChart(const std::vector<std::tuple<int, int, std::string>>& expected) {
        return waitFor(
            [&] {
                const Screen shown = screen();
                for (const auto& [x, y, colour] : expected)
                    if (chartColour(shown, x, y) != colour) return false;
                return true;
            },
            60);
    }
    int wait(double seconds = 30) {
        int status = 0;
        const bool ended = waitFor(
            [&] {
                pump();
                return ::waitpid(child, &status, WNOHANG) == child;
            },
            seconds);
        if (!ended) return -1;
        pump();
        exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        return exitCode;
    }
    // The terminal as the program left it: its settings, and what the last bytes did.
    void expectRestored() {
        termios settings{};
        ASSERT_EQ(::tcgetattr(master, &settings), 0);
        EXPECT_TRUE(settings.c_lflag & ECHO);
        EXPECT_TRUE(settings.c_lflag & ICANON);
        EXPECT_TRUE(settings.c_lflag & ISIG);
        const Screen after = screen();
        EXPECT_FALSE(after.cursorHidden);
        EXPECT_FALSE(after.alternate);
    }

    std::string python;
    int columns = defaultColumns, rows = defaultRows;
    ScratchFolder scratch;
    int master = -1;
    pid_t child = -1;
    int exitCode = -1;
    std::string written;
};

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

// Whether some row of the screen holds `words`.
bool showsWords(const Screen& shown, int rows, const std::string& words) {
    for (int row = 0; row < rows; ++row)
        if (shown.row(row).find(words) != std::string::npos) return true;
    return false;
}

TEST_F(TerminalTest, AnErrorReportOnTheSuitesGraphicsScreenIsTextAt80x24) {
    // The suite's 640x480 screen of 80x60 characters: the rows up to the cursor's, as text.
    start({"--video", "terminal", "--tail", "abc"}, {"COLORTERM=truecolor"}, 80, 24);
    const auto reportShown = [&] {
        const Screen shown = screen();
        return showsWords(shown, rows, "Illegal function call in module CHARTREC at address") &&
               showsWords(shown, rows, "Hit any key to return to system");
    };
    ASSERT_TRUE(waitFor(reportShown, 60)) << screen().row(0);
    // Keys typed during the report's first half second are discarded, as the program asks.
    std::this_thread::sleep_for(std::chrono::milliseconds(700));
    type("x");
    EXPECT_EQ(wait(), 0);
    expectRestored();
}

TEST_F(TerminalTest, TheRollViewersWordsAndATypedMarkReadAsTextAt80x24) {
    const auto log = scratch / "log.csv";
    start({"--video", "terminal", "--input", "sine:1", "--rate", "1000", "--record", log.string(),
           "--marks", "600:valve-open 610:second 620:third 630:fourth"},
          {"COLORTERM=truecolor"}, 80, 24);
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    // Ctrl-] m: the text typed in the line over the screen, kept by Enter; another dropped by Esc.
    type("\x1dm");
    ASSERT_TRUE(waitFor([&] { return showsWords(screen(), rows, "Mark (Enter keeps"); }, 10));
    type("fan B\r");
    type("\x1dmdropped");
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    type("\x1b");
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    type("\x1dr");
    const auto viewerShows = [&](const std::vector<std::string>& words) {
        return waitFor(
            [&] {
                const Screen shown = screen();
                for (const std::string& text : words)
                    if (!showsWords(shown, rows, text)) return false;
                return true;
            },
            20);
    };
    // Every label of the four marks close together, the times and the status as text.
    ASSERT_TRUE(viewerShows({"ROLL  following the pen", "valve-open", "second", "third", "fourth",
                             "fan B", "+0:00:00", "newest shown: sample"}))
        << screen().row(0) << "\n"
        << screen().row(1) << "\n"
        << screen().row(2);
    // The mark cursor: the first mark's whole text in the status lines.
    type("\t");
    ASSERT_TRUE(viewerShows({"mark 1 of 5, sample", "\"valve-open\""}));
    type("\x1b");
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    type("\x1b");
    EXPECT_EQ(wait(), 0);
    expectRestored();
    const std::string text = readWholeFile(log);
    EXPECT_NE(text.find(" fan B\n"), std::string::npos);
    EXPECT_EQ(text.find("dropped"), std::string::npos);
    EXPECT_NE(written.find("chartrec: mark fan B after sample"), std::string::npos);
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
