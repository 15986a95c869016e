#pragma once

#include <cstddef>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <termios.h>

// Whether standard input and output are a terminal this process may take over: both are one,
// and the process runs in its foreground (a background job would be stopped at its first
// change of the terminal's settings).
bool onForegroundTerminal();

// The terminal of standard output, taken over: in raw mode, on its alternate screen with the
// cursor hidden, asked what it draws and how big its cells are. What is sent waits in a queue
// for as long as the terminal (or the link to it) is slow to take it. Destroying it gives the
// terminal back as it was: settings, screen, cursor, colours and title.
class TerminalDevice {
public:
    // Nothing, with the reason in `error`, where the terminal cannot be opened or made raw.
    static std::unique_ptr<TerminalDevice> open(std::string& error);

    ~TerminalDevice();
    TerminalDevice(const TerminalDevice&) = delete;
    TerminalDevice& operator=(const TerminalDevice&) = delete;

    int columns() const { return columnCount; }
    int rows() const { return rowCount; }
    // A cell's pixels as the terminal said, each assumed where it did not (10 by 20).
    int cellWidth() const;
    int cellHeight() const;
    // How many times taller than wide a cell is: assumed 2 unless the terminal said both.
    double cellAspect() const;
    // Reads the terminal's size again; true when it changed.
    bool readSize();
    // The terminal's answer to the cell size question; true when it changed.
    bool setCellSize(int width, int height);

    // Queues bytes for the terminal; flush sends what it takes now.
    void send(std::string_view bytes) { outbox += bytes; }
    void flush();
    size_t unsent() const { return outbox.size() - sent; }

    // Reads what the terminal sent, up to `room`'s size at a time; empty when nothing waits.
    std::string_view read(std::span<char> room);
    // Waits up to `seconds` for the terminal to send something or, while output waits, to take
    // more of it. A terminal gone is only slept on.
    void wait(double seconds);
    // Hung up or unusable: it takes all output and sends nothing.
    bool gone() const { return hungUp; }

    // The terminal said what it draws: the question asked on opening is answered.
    void noteAttributesAnswered() { attributesOpen = false; }
    // Gives the screen back: what waits is sent within a deadline (what misses it is dropped
    // and the sequence it broke off cancelled), then, within a deadline of their own,
    // `clearing` and the sequence that restores screen, cursor, colours and title. Once;
    // destroying the device does it where nobody did.
    void leave(std::string_view clearing);
    // After leave, while a question is still open: whether the terminal sent something within a
    // moment, for the caller to read before the shell would.
    bool answerComing();

private:
    TerminalDevice() = default;
    bool waitWritable(double deadline);
    // Sends what waits, waiting up to `seconds` for the terminal to take all of it.
    void sendWithin(double seconds);

    int fd = -1;
    termios saved{};
    int columnCount = 80, rowCount = 24;
    int cellPixelWidth = 0, cellPixelHeight = 0; // 0 where the terminal did not say
    std::string outbox;
    size_t sent = 0;
    bool taken = false; // in raw mode: the settings are to be given back
    bool hungUp = false, attributesOpen = false, left = false;
    double answerDeadline = 0;
};
