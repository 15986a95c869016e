#include "host/frontend/TerminalDevice.h"

#include "host/base/MonotonicClock.h"
#include "host/base/TerminalSequences.h"

#include <cerrno>
#include <cmath>
#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

namespace {

// Taking the terminal: title saved, alternate screen, cursor hidden, screen cleared; then the
// questions: device attributes (sixel) and, where the size has no pixels, the cell size.
constexpr char enterSequence[] = "\x1b[22;0t\x1b[?1049h\x1b[?25l\x1b[0m\x1b[2J\x1b[c";
constexpr char cellSizeQuestion[] = "\x1b[16t";
// How long the terminal may take to take the last frame; then, with time of its own so that a
// slow link that spent the frame's time still gets it, the restoring sequence; and to answer a
// question still open (its answer would otherwise land on the shell's prompt).
constexpr double lastFrameTimeout = 2.0, restoreTimeout = 2.0, answerTimeout = 0.2;
constexpr double assumedCellAspect = 2.0;
constexpr int assumedCellWidth = 10, assumedCellHeight = 20;

} // namespace

bool onForegroundTerminal() {
    return ::isatty(STDIN_FILENO) && ::isatty(STDOUT_FILENO) &&
           ::tcgetpgrp(STDOUT_FILENO) == ::getpgrp();
}

std::unique_ptr<TerminalDevice> TerminalDevice::open(std::string& error) {
    auto device = std::unique_ptr<TerminalDevice>(new TerminalDevice());
    // A description of the terminal of our own: non-blocking here changes nothing for the shell
    // that shares standard output.
    const char* name = ::ttyname(STDOUT_FILENO);
    if (name) device->fd = ::open(name, O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (device->fd < 0 || ::tcgetattr(device->fd, &device->saved) != 0) {
        error = "cannot open the terminal of standard output";
        return nullptr;
    }
    termios raw = device->saved;
    raw.c_iflag &= ~tcflag_t(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IXON);
    raw.c_lflag &= ~tcflag_t(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
    raw.c_cflag = (raw.c_cflag & ~tcflag_t(CSIZE | PARENB)) | CS8;
    raw.c_cc[VMIN] = 0;
    raw.c_cc[VTIME] = 0;
    if (::tcsetattr(device->fd, TCSANOW, &raw) != 0) {
        error = "cannot put the terminal into raw mode";
        return nullptr;
    }
    device->taken = true;
    device->readSize();
    device->outbox = enterSequence;
    if (device->cellPixelWidth == 0) device->outbox += cellSizeQuestion;
    device->attributesOpen = true;
    device->flush();
    return device;
}

TerminalDevice::~TerminalDevice() {
    if (taken) {
        leave({});
        // Keys typed after the end are the recorder's, not the shell's.
        ::tcflush(fd, TCIFLUSH);
        ::tcsetattr(fd, TCSANOW, &saved);
    }
    if (fd >= 0) ::close(fd);
}

int TerminalDevice::cellWidth() const {
    return cellPixelWidth > 0 ? cellPixelWidth : assumedCellWidth;
}

int TerminalDevice::cellHeight() const {
    return cellPixelHeight > 0 ? cellPixelHeight : assumedCellHeight;
}

double TerminalDevice::cellAspect() const {
    return cellPixelWidth > 0 && cellPixelHeight > 0 ? double(cellPixelHeight) / cellPixelWidth
                                                     : assumedCellAspect;
}

bool TerminalDevice::readSize() {
    winsize size{};
    if (::ioctl(fd, TIOCGWINSZ, &size) != 0 || size.ws_col == 0 || size.ws_row == 0) return false;
    const int pixelWidth = size.ws_xpixel ? size.ws_xpixel / size.ws_col : cellPixelWidth;
    const int pixelHeight = size.ws_ypixel ? size.ws_ypixel / size.ws_row : cellPixelHeight;
    const bool changed = size.ws_col != columnCount || size.ws_row != rowCount ||
                         pixelWidth != cellPixelWidth || pixelHeight != cellPixelHeight;
    columnCount = size.ws_col;
    rowCount = size.ws_row;
    cellPixelWidth = pixelWidth;
    cellPixelHeight = pixelHeight;
    return changed;
}

bool TerminalDevice::setCellSize(int width, int height) {
    const bool changed = width != cellPixelWidth || height != cellPixelHeight;
    cellPixelWidth = width;
    cellPixelHeight = height;
    return changed;
}

// Sends what the terminal takes now; the rest waits. A terminal that is gone takes all.
void TerminalDevice::flush() {
    while (!hungUp && sent < outbox.size()) {
        const ssize_t written = ::write(fd, outbox.data() + sent, outbox.size() - sent);
        if (written > 0) {
            sent += size_t(written);
        } else if (written < 0 && errno == EINTR) {
            continue;
        } else if (written < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            return;
        } else {
            hungUp = true;
        }
    }
    outbox.clear();
    sent = 0;
}

std::string_view TerminalDevice::read(std::span<char> room) {
    while (!hungUp) {
        const ssize_t got = ::read(fd, room.data(), room.size());
        if (got > 0) return {room.data(), size_t(got)};
        if (got < 0 && errno == EINTR) continue;
        if (got < 0 && errno == EIO) hungUp = true;
        break;
    }
    return {};
}

void TerminalDevice::wait(double seconds) {
    if (hungUp) {
        sleepSeconds(seconds);
        return;
    }
    pollfd terminal{fd, short(POLLIN | (unsent() ? POLLOUT : 0)), 0};
    const int timeout = int(std::ceil(seconds * 1000));
    // Interrupted by a signal: back to the host, which looks for stop signals.
    if (::poll(&terminal, 1, timeout) > 0 && (terminal.revents & (POLLHUP | POLLERR | POLLNVAL)))
        hungUp = true;
}

bool TerminalDevice::waitWritable(double deadline) {
    const double remaining = deadline - monotonicSeconds();
    if (remaining <= 0) return false;
    pollfd out{fd, POLLOUT, 0};
    ::poll(&out, 1, int(std::ceil(remaining * 1000)));
    return true;
}

void TerminalDevice::sendWithin(double seconds) {
    const double deadline = monotonicSeconds() + seconds;
    flush();
    while (!hungUp && unsent() > 0 && waitWritable(deadline))
        flush();
}

void TerminalDevice::leave(std::string_view clearing) {
    if (left) return;
    left = true;
    sendWithin(lastFrameTimeout);
    if (hungUp) return;
    // What did not go out in time is dropped, and the sequence it broke off cancelled.
    const bool brokenOff = unsent() > 0;
    outbox = brokenOff ? terminalCancelSequence : "";
    sent = 0;
    outbox += clearing;
    outbox += terminalLeaveSequence;
    sendWithin(restoreTimeout);
    answerDeadline = monotonicSeconds() + answerTimeout;
}

bool TerminalDevice::answerComing() {
    if (!left || hungUp || !attributesOpen) return false;
    const double remaining = answerDeadline - monotonicSeconds();
    if (remaining <= 0) return false;
    pollfd in{fd, POLLIN, 0};
    return ::poll(&in, 1, int(std::ceil(remaining * 1000))) > 0;
}
