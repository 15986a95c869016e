#pragma once

// The recorder in a pseudo-terminal of a known size, seen through pyte's model of a terminal.
#include "support/Processes.h"

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <pty.h>
#include <sstream>
#include <string>
#include <sys/ioctl.h>
#include <termios.h>
#include <vector>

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
inline std::string pytePython() {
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
