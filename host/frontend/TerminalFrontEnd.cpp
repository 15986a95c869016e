#include "host/frontend/TerminalFrontEnd.h"

#include "host/base/MonotonicClock.h"

#include <algorithm>
#include <cerrno>
#include <chafa.h>
#include <cmath>
#include <cstdlib>
#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

namespace {

// Taking the terminal: title saved, alternate screen, cursor hidden, screen cleared; then the
// questions: device attributes (sixel) and, where the size has no pixels, the cell size.
constexpr char enterSequence[] = "\x1b[22;0t\x1b[?1049h\x1b[?25l\x1b[0m\x1b[2J\x1b[c";
constexpr char cellSizeQuestion[] = "\x1b[16t";
// Giving it back: colours reset, cursor shown, main screen, title back.
constexpr char leaveSequence[] = "\x1b[0m\x1b[?25h\x1b[?1049l\x1b[23;0t";
// Cancels an escape sequence or image broken off midway, so that what follows is read afresh.
constexpr char cancelSequence[] = "\x18";
constexpr char deleteKittyImages[] = "\x1b_Ga=d,q=2\x1b\\";
constexpr double sizeCheckPeriod = 0.1;
// How long the terminal may take to take the last frame and the restoring sequence, and to
// answer a question still open (its answer would otherwise land on the shell's prompt).
constexpr double restoreTimeout = 2.0, answerTimeout = 0.2;
constexpr double assumedCellAspect = 2.0;
constexpr int assumedCellWidth = 10, assumedCellHeight = 20;

Rgb unpacked(uint32_t colour) {
    return {uint8_t(colour >> 16), uint8_t(colour >> 8), uint8_t(colour)};
}

std::string environmentValue(const char* name) {
    const char* value = std::getenv(name);
    return value ? value : "";
}

} // namespace

bool onForegroundTerminal() {
    return ::isatty(STDIN_FILENO) && ::isatty(STDOUT_FILENO) &&
           ::tcgetpgrp(STDOUT_FILENO) == ::getpgrp();
}

struct TerminalFrontEnd::Tty {
    int fd = -1;
    termios saved{};
    int columns = 80, rows = 24;
    int cellWidth = 0, cellHeight = 0; // pixels; 0 where the terminal did not say
    std::string outbox;
    size_t sent = 0;
    bool gone = false, quitSent = false;
    bool attributesAsked = false, attributesAnswered = false;

    ~Tty() {
        if (fd >= 0) ::close(fd);
    }
    size_t unsent() const { return outbox.size() - sent; }
    // The terminal's size; true when it changed.
    bool readSize() {
        winsize size{};
        if (::ioctl(fd, TIOCGWINSZ, &size) != 0 || size.ws_col == 0 || size.ws_row == 0)
            return false;
        const int pixelWidth = size.ws_xpixel ? size.ws_xpixel / size.ws_col : cellWidth;
        const int pixelHeight = size.ws_ypixel ? size.ws_ypixel / size.ws_row : cellHeight;
        const bool changed = size.ws_col != columns || size.ws_row != rows ||
                             pixelWidth != cellWidth || pixelHeight != cellHeight;
        columns = size.ws_col;
        rows = size.ws_row;
        cellWidth = pixelWidth;
        cellHeight = pixelHeight;
        return changed;
    }
    double cellAspect() const {
        return cellWidth > 0 && cellHeight > 0 ? double(cellHeight) / cellWidth : assumedCellAspect;
    }
    // Sends what the terminal takes now; the rest waits. A terminal that is gone takes all.
    void flush() {
        while (!gone && sent < outbox.size()) {
            const ssize_t written = ::write(fd, outbox.data() + sent, outbox.size() - sent);
            if (written > 0) {
                sent += size_t(written);
            } else if (written < 0 && errno == EINTR) {
                continue;
            } else if (written < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
                return;
            } else {
                gone = true;
            }
        }
        outbox.clear();
        sent = 0;
    }
};

// libchafa's converter of frames to symbols or images, kept while its geometry holds.
struct TerminalFrontEnd::Converter {
    ChafaSymbolMap* symbols = nullptr;
    ChafaTermInfo* termInfo = nullptr;
    ChafaCanvas* canvas = nullptr;
    int columns = 0, rows = 0, cellWidth = 0, cellHeight = 0;
    TerminalGraphics graphics = TerminalGraphics::Symbols;

    Converter() {
        symbols = chafa_symbol_map_new();
        chafa_symbol_map_add_by_tags(
            symbols, ChafaSymbolTags(CHAFA_SYMBOL_TAG_BLOCK | CHAFA_SYMBOL_TAG_SPACE));
        chafa_symbol_map_remove_by_tags(
            symbols, ChafaSymbolTags(CHAFA_SYMBOL_TAG_WIDE | CHAFA_SYMBOL_TAG_AMBIGUOUS));
        ChafaTermDb* db = chafa_term_db_get_default();
        termInfo = chafa_term_db_get_fallback_info(db);
    }
    ~Converter() {
        if (canvas) chafa_canvas_unref(canvas);
        if (termInfo) chafa_term_info_unref(termInfo);
        if (symbols) chafa_symbol_map_unref(symbols);
    }
    Converter(const Converter&) = delete;
    Converter& operator=(const Converter&) = delete;

    ChafaCanvas* canvasFor(const CellArea& area, TerminalGraphics wanted, int pixelWidth,
                           int pixelHeight) {
        if (canvas && columns == area.columns && rows == area.rows && graphics == wanted &&
            cellWidth == pixelWidth && cellHeight == pixelHeight)
            return canvas;
        if (canvas) chafa_canvas_unref(canvas);
        ChafaCanvasConfig* config = chafa_canvas_config_new();
        chafa_canvas_config_set_geometry(config, area.columns, area.rows);
        if (wanted == TerminalGraphics::Symbols) {
            chafa_canvas_config_set_pixel_mode(config, CHAFA_PIXEL_MODE_SYMBOLS);
            // In 24-bit colour: the cells' colours are then put on the screen's palette, and
            // that into the terminal's colours.
            chafa_canvas_config_set_canvas_mode(config, CHAFA_CANVAS_MODE_TRUECOLOR);
            chafa_canvas_config_set_symbol_map(config, symbols);
            // The screen's own colours, not blends of them: the median of each cell's pixels.
            chafa_canvas_config_set_color_extractor(config, CHAFA_COLOR_EXTRACTOR_MEDIAN);
        } else {
            chafa_canvas_config_set_pixel_mode(config, wanted == TerminalGraphics::Sixel
                                                           ? CHAFA_PIXEL_MODE_SIXELS
                                                           : CHAFA_PIXEL_MODE_KITTY);
            chafa_canvas_config_set_canvas_mode(config, CHAFA_CANVAS_MODE_TRUECOLOR);
            chafa_canvas_config_set_cell_geometry(config, pixelWidth, pixelHeight);
        }
        chafa_canvas_config_set_dither_mode(config, CHAFA_DITHER_MODE_NONE);
        chafa_canvas_config_set_preprocessing_enabled(config, FALSE);
        canvas = chafa_canvas_new(config);
        chafa_canvas_config_unref(config);
        columns = area.columns;
        rows = area.rows;
        graphics = wanted;
        cellWidth = pixelWidth;
        cellHeight = pixelHeight;
        return canvas;
    }
};

std::unique_ptr<TerminalFrontEnd> TerminalFrontEnd::open(std::string& error) {
    if (!onForegroundTerminal()) {
        error = "standard input and output are not a terminal in the foreground";
        return nullptr;
    }
    const TerminalTraits traits =
        terminalTraits({environmentValue("TERM"), environmentValue("COLORTERM"),
                        environmentValue("KITTY_WINDOW_ID"), environmentValue("TMUX")});
    if (!traits.usable) {
        error = "the terminal (TERM=" + environmentValue("TERM") + ") cannot draw the recorder";
        return nullptr;
    }
    auto tty = std::make_unique<Tty>();
    // A description of the terminal of our own: non-blocking here changes nothing for the shell
    // that shares standard output.
    const char* name = ::ttyname(STDOUT_FILENO);
    if (name) tty->fd = ::open(name, O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (tty->fd < 0 || ::tcgetattr(tty->fd, &tty->saved) != 0) {
        error = "cannot open the terminal of standard output";
        return nullptr;
    }
    termios raw = tty->saved;
    raw.c_iflag &= ~tcflag_t(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IXON);
    raw.c_lflag &= ~tcflag_t(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
    raw.c_cflag = (raw.c_cflag & ~tcflag_t(CSIZE | PARENB)) | CS8;
    raw.c_cc[VMIN] = 0;
    raw.c_cc[VTIME] = 0;
    if (::tcsetattr(tty->fd, TCSANOW, &raw) != 0) {
        error = "cannot put the terminal into raw mode";
        return nullptr;
    }
    tty->readSize();
    tty->outbox = enterSequence;
    if (tty->cellWidth == 0) tty->outbox += cellSizeQuestion;
    tty->attributesAsked = true;
    auto frontEnd = std::unique_ptr<TerminalFrontEnd>(new TerminalFrontEnd(std::move(tty), traits));
    frontEnd->flushOutput();
    return frontEnd;
}

TerminalFrontEnd::TerminalFrontEnd(std::unique_ptr<Tty> terminal, TerminalTraits terminalTraits)
    : tty(std::move(terminal)), converter(std::make_unique<Converter>()), traits(terminalTraits),
      lastSizeCheck(monotonicSeconds()) {}

TerminalFrontEnd::~TerminalFrontEnd() {
    restore();
}

void TerminalFrontEnd::restore() {
    const double deadline = monotonicSeconds() + restoreTimeout;
    const auto waitWritable = [&] {
        const double left = deadline - monotonicSeconds();
        if (left <= 0) return false;
        pollfd out{tty->fd, POLLOUT, 0};
        ::poll(&out, 1, int(std::ceil(left * 1000)));
        return true;
    };
    flushOutput();
    while (!tty->gone && tty->unsent() > 0 && waitWritable())
        flushOutput();
    if (!tty->gone) {
        // What did not go out in time is dropped, and the sequence it broke off cancelled.
        const bool brokenOff = tty->unsent() > 0;
        tty->outbox = brokenOff ? cancelSequence : "";
        tty->sent = 0;
        if (layout.graphics == TerminalGraphics::Kitty) tty->outbox += deleteKittyImages;
        tty->outbox += leaveSequence;
        flushOutput();
        while (!tty->gone && tty->unsent() > 0 && waitWritable())
            flushOutput();
        // An answer still on its way is read here rather than by the shell.
        const double answerDeadline = monotonicSeconds() + answerTimeout;
        std::vector<FrontEndEvent> ignored;
        while (tty->attributesAsked && !tty->attributesAnswered && !tty->gone) {
            const double left = answerDeadline - monotonicSeconds();
            if (left <= 0) break;
            pollfd in{tty->fd, POLLIN, 0};
            if (::poll(&in, 1, int(std::ceil(left * 1000))) <= 0) break;
            readInput(monotonicSeconds(), ignored);
        }
    }
    // Keys typed after the end are the recorder's, not the shell's.
    ::tcflush(tty->fd, TCIFLUSH);
    ::tcsetattr(tty->fd, TCSANOW, &tty->saved);
}

void TerminalFrontEnd::present(const VideoAdapter& video) {
    const VideoMode& mode = video.mode();
    snapshot.text = !mode.graphics;
    snapshot.attributes = std::clamp(mode.attributes, 1, 16);
    for (int attribute = 0; attribute < 16; ++attribute)
        snapshot.colours[size_t(attribute)] = video.attributeColour(attribute);
    if (snapshot.text) {
        snapshot.columns = video.columns();
        snapshot.rows = video.rows();
        snapshot.cursorRow = video.cursorRow();
        snapshot.cells.resize(size_t(snapshot.columns) * size_t(snapshot.rows));
        for (int row = 0; row < snapshot.rows; ++row)
            for (int column = 0; column < snapshot.columns; ++column)
                snapshot.cells[size_t(row) * size_t(snapshot.columns) + size_t(column)] =
                    video.textCell(row, column);
    } else {
        video.render(snapshot.frame);
    }
    pending = true;
    drawIfDue(monotonicSeconds());
}

// A frame of the host's own (the roll viewer): its colours are its own, not a palette's.
void TerminalFrontEnd::presentFrame(const RgbFrame& frame) {
    snapshot.text = false;
    snapshot.attributes = 0;
    snapshot.frame = frame;
    pending = true;
    drawIfDue(monotonicSeconds());
}

void TerminalFrontEnd::setTitle(const std::string& text) {
    if (text == title) return;
    title = text;
    std::string clean;
    for (const char c : text)
        if (static_cast<unsigned char>(c) >= 0x20 && c != 0x7F) clean += c;
    tty->outbox += "\x1b]2;" + clean + "\x07";
    flushOutput();
}

void TerminalFrontEnd::pollEvents(std::vector<FrontEndEvent>& events) {
    service(0, events);
}

void TerminalFrontEnd::waitEvents(double seconds, std::vector<FrontEndEvent>& events) {
    service(seconds, events);
}

void TerminalFrontEnd::service(double seconds, std::vector<FrontEndEvent>& events) {
    double now = monotonicSeconds();
    checkSize(now);
    drawIfDue(now);
    double until = now + std::clamp(seconds, 0.0, 3600.0);
    if (pending && tty->unsent() == 0)
        until = std::min(until, std::max(now, lastFrame + framePeriod(layout.graphics)));
    if (const auto expiry = decoder.expiresAt()) until = std::min(until, std::max(now, *expiry));
    if (tty->gone) {
        sleepSeconds(until - now);
    } else {
        pollfd terminal{tty->fd, short(POLLIN | (tty->unsent() ? POLLOUT : 0)), 0};
        const int timeout = int(std::ceil((until - now) * 1000));
        // Interrupted by a signal: back to the host, which looks for stop signals.
        if (::poll(&terminal, 1, timeout) > 0 &&
            (terminal.revents & (POLLHUP | POLLERR | POLLNVAL)))
            tty->gone = true;
    }
    now = monotonicSeconds();
    readInput(now, events);
    flushOutput();
    drawIfDue(now);
    if (tty->gone && !tty->quitSent) {
        // The terminal hung up: as when a window is closed.
        tty->quitSent = true;
        events.push_back(FrontEndEvent::hostRequest(HostRequest::Quit));
    }
}

void TerminalFrontEnd::readInput(double now, std::vector<FrontEndEvent>& events) {
    inputs.clear();
    char bytes[4096];
    while (!tty->gone) {
        const ssize_t got = ::read(tty->fd, bytes, sizeof bytes);
        if (got > 0) {
            decoder.feed(std::string_view(bytes, size_t(got)), now, inputs);
            continue;
        }
        if (got < 0 && errno == EINTR) continue;
        if (got < 0 && errno == EIO) tty->gone = true;
        break;
    }
    decoder.expire(now, inputs);
    for (const TerminalInput& input : inputs) {
        if (input.kind == TerminalInput::Kind::Attributes) {
            tty->attributesAnswered = true;
            if (input.sixel && traits.graphics == TerminalGraphics::Symbols) {
                traits.graphics = TerminalGraphics::Sixel;
                pending = true;
            }
        } else if (input.kind == TerminalInput::Kind::CellPixels) {
            if (input.width != tty->cellWidth || input.height != tty->cellHeight) pending = true;
            tty->cellWidth = input.width;
            tty->cellHeight = input.height;
        } else {
            terminalEvents(input, events);
        }
    }
}

void TerminalFrontEnd::checkSize(double now) {
    if (now - lastSizeCheck < sizeCheckPeriod) return;
    lastSizeCheck = now;
    if (tty->readSize()) pending = true;
}

void TerminalFrontEnd::drawIfDue(double now) {
    if (tty->gone || !frameDue(pending, now, lastFrame, layout.graphics, tty->unsent())) return;
    if (snapshot.text || !snapshot.frame.pixels.empty()) draw();
    pending = false;
    lastFrame = now;
    flushOutput();
}

void TerminalFrontEnd::draw() {
    if (snapshot.text)
        drawText();
    else
        drawPicture();
}

void TerminalFrontEnd::startLayout(const Layout& wanted) {
    if (layoutKnown && wanted == layout) return;
    if (layoutKnown && layout.graphics == TerminalGraphics::Kitty) tty->outbox += deleteKittyImages;
    tty->outbox += "\x1b[0m\x1b[2J";
    layout = wanted;
    layoutKnown = true;
    shown.clear();
    painter.forget();
}

void TerminalFrontEnd::drawText() {
    const TextArea text =
        textArea(tty->columns, tty->rows, snapshot.columns, snapshot.rows, snapshot.cursorRow);
    startLayout({true, TerminalGraphics::Symbols, text.area});
    next.resize(size_t(text.area.columns) * size_t(text.area.rows));
    for (int y = 0; y < text.area.rows; ++y)
        for (int x = 0; x < text.area.columns; ++x) {
            const uint16_t cell =
                snapshot.cells[size_t(text.firstRow + y) * size_t(snapshot.columns) + size_t(x)];
            const uint8_t attribute = uint8_t(cell >> 8);
            next[size_t(y) * size_t(text.area.columns) + size_t(x)] = {
                codePage437(uint8_t(cell)),
                cellColour(snapshot.colours[attribute & 15], traits.colours),
                cellColour(snapshot.colours[(attribute >> 4) & 7], traits.colours)};
        }
    painter.paint(shown, next, text.area, traits.colours, tty->outbox);
    shown.swap(next);
}

void TerminalFrontEnd::drawPicture() {
    const TerminalGraphics graphics = traits.graphics;
    const CellArea area = pictureArea(tty->columns, tty->rows, tty->cellAspect(), graphics);
    startLayout({false, graphics, area});
    const RgbFrame& frame = snapshot.frame;
    const int cellWidth = tty->cellWidth > 0 ? tty->cellWidth : assumedCellWidth;
    const int cellHeight = tty->cellHeight > 0 ? tty->cellHeight : assumedCellHeight;
    ChafaCanvas* canvas = converter->canvasFor(area, graphics, cellWidth, cellHeight);
    chafa_canvas_draw_all_pixels(canvas, CHAFA_PIXEL_RGB8, frame.pixels.data(), frame.width,
                                 frame.height, frame.width * 3);
    if (graphics != TerminalGraphics::Symbols) {
        // An image goes whole, at the area's corner, over the last one.
        char move[32];
        std::snprintf(move, sizeof move, "\x1b[%d;%dH", area.row + 1, area.column + 1);
        tty->outbox += move;
        if (graphics == TerminalGraphics::Kitty) tty->outbox += deleteKittyImages;
        GString* image = chafa_canvas_print(canvas, converter->termInfo);
        tty->outbox.append(image->str, image->len);
        g_string_free(image, TRUE);
        painter.forget();
        return;
    }
    next.resize(size_t(area.columns) * size_t(area.rows));
    for (int y = 0; y < area.rows; ++y)
        for (int x = 0; x < area.columns; ++x) {
            TerminalCell& cell = next[size_t(y) * size_t(area.columns) + size_t(x)];
            gint foreground = 0, background = 0;
            chafa_canvas_get_colors_at(canvas, x, y, &foreground, &background);
            cell.symbol = chafa_canvas_get_char_at(canvas, x, y);
            cell.foreground = uint32_t(std::max(foreground, 0));
            cell.background = uint32_t(std::max(background, 0));
            snapToPalette(cell, snapshot.colours.data(), snapshot.attributes);
            if (traits.colours == TerminalColours::Indexed240) {
                cell.foreground = nearestIndexed240(unpacked(cell.foreground));
                cell.background = nearestIndexed240(unpacked(cell.background));
            }
        }
    painter.paint(shown, next, area, traits.colours, tty->outbox);
    shown.swap(next);
}

void TerminalFrontEnd::flushOutput() {
    tty->flush();
}
