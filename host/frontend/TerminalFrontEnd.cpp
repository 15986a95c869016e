/*
 * Shows the recorder's screens on a text terminal and turns what the terminal sends into events.
 * Each present call stores its content in one snapshot and marks it pending; drawIfDue draws it at
 * once or leaves it for a later service call, so a newer snapshot can replace one that was not
 * drawn. Drawing goes through startLayout, which clears the screen when the kind or place of the
 * content changes, then builds the output in `drawing` and sends it in one piece. The cells in
 * `shown` and the painter's pen mirror the terminal and have to be reset together.
 */
#include "host/frontend/TerminalFrontEnd.h"

#include "host/base/MonotonicClock.h"

#include <algorithm>
#include <cstdlib>

namespace {

constexpr double sizeCheckPeriod = 0.1;

std::string environmentValue(const char* name) {
    const char* value = std::getenv(name);
    return value ? value : "";
}

} // namespace

std::unique_ptr<TerminalFrontEnd> TerminalFrontEnd::open(std::string& error) {
    if (!onForegroundTerminal()) {
        error = "standard input and output are not a terminal in the foreground";
        return nullptr;
    }
    // The environment is judged before the device is opened, so a refusal here leaves the
    // terminal's settings and screen untouched.
    const TerminalTraits traits =
        terminalTraits({environmentValue("TERM"), environmentValue("COLORTERM"),
                        environmentValue("KITTY_WINDOW_ID"), environmentValue("TMUX")});
    if (!traits.usable) {
        error = "the terminal (TERM=" + environmentValue("TERM") + ") cannot draw the recorder";
        return nullptr;
    }
    auto terminal = TerminalDevice::open(error);
    if (!terminal) return nullptr;
    return std::unique_ptr<TerminalFrontEnd>(new TerminalFrontEnd(std::move(terminal), traits));
}

TerminalFrontEnd::TerminalFrontEnd(std::unique_ptr<TerminalDevice> device,
                                   TerminalTraits terminalTraits)
    : terminal(std::move(device)), traits(terminalTraits), lastSizeCheck(monotonicSeconds()) {}

TerminalFrontEnd::~TerminalFrontEnd() {
    // leave has to come first, because answerComing reports nothing until it has been called. The
    // device itself is destroyed after this body and then gives back the terminal's settings.
    terminal->leave(layout.graphics == TerminalGraphics::Kitty ? deleteKittyImages : "");
    // An answer still on its way is read here rather than by the shell.
    std::vector<FrontEndEvent> ignored;
    while (terminal->answerComing())
        readInput(monotonicSeconds(), ignored);
}

void TerminalFrontEnd::present(const VideoAdapter& video) {
    const VideoMode& mode = video.mode();
    snapshot.attributes = std::clamp(mode.attributes, 1, 16);
    for (int attribute = 0; attribute < 16; ++attribute)
        snapshot.colours[size_t(attribute)] = video.attributeColour(attribute);
    snapshot.hostScreen = false;
    // A graphics screen of nothing but characters (an error report) is text too.
    snapshot.text = !mode.graphics || screenText.read(video, snapshot.cells);
    if (snapshot.text) {
        snapshot.columns = video.columns();
        snapshot.rows = video.rows();
        snapshot.cursorRow = video.cursorRow();
        // Only a text mode is copied here; for a graphics screen read as text, screenText.read has
        // already sized and filled the cells.
        if (!mode.graphics) {
            snapshot.cells.resize(size_t(snapshot.columns) * size_t(snapshot.rows));
            for (int row = 0; row < snapshot.rows; ++row)
                for (int column = 0; column < snapshot.columns; ++column)
                    snapshot.cells[size_t(row) * size_t(snapshot.columns) + size_t(column)] =
                        video.textCell(row, column);
        }
    } else {
        video.render(snapshot.frame);
    }
    pending = true;
    drawIfDue(monotonicSeconds());
}

// A frame of the host's own (the roll viewer): its colours are its own, not a palette's.
void TerminalFrontEnd::presentFrame(const RgbFrame& frame) {
    snapshot.text = false;
    snapshot.hostScreen = false;
    snapshot.attributes = 0;
    snapshot.frame = frame;
    pending = true;
    drawIfDue(monotonicSeconds());
}

// A screen of the host's own: its words as text, its pictures in symbols.
void TerminalFrontEnd::presentScreen(const HostScreen& screen) {
    snapshot.text = false;
    snapshot.hostScreen = true;
    snapshot.screen = screen;
    pending = true;
    drawIfDue(monotonicSeconds());
}

void TerminalFrontEnd::setPrompt(const std::string& line) {
    if (line == prompt) return;
    // The row it covered is drawn afresh, all of the screen with it.
    if (line.empty()) layoutKnown = false;
    prompt = line;
    pending = true;
}

void TerminalFrontEnd::setTitle(const std::string& text) {
    if (text == title) return;
    title = text;
    std::string clean;
    // A control byte such as BEL or Escape would end the title sequence early and let the rest act
    // on the terminal. Bytes from 0x80 up pass, so UTF-8 survives.
    for (const char c : text)
        if (static_cast<unsigned char>(c) >= 0x20 && c != 0x7F) clean += c;
    terminal->send("\x1b]2;" + clean + "\x07");
    terminal->flush();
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
    // The wait ends when the next frame falls due. While output is still queued no such limit is
    // set, because the device's wait then also ends when the terminal can take more.
    if (pending && terminal->unsent() == 0)
        until = std::min(until,
                         std::max(now, lastFrame + framePeriod(layout.graphics) + drawingPause()));
    if (const auto expiry = decoder.expiresAt()) until = std::min(until, std::max(now, *expiry));
    terminal->wait(until - now);
    // The wait may have lasted long, so the time is read again before it is used for expiry and
    // drawing.
    now = monotonicSeconds();
    readInput(now, events);
    terminal->flush();
    drawIfDue(now);
    if (terminal->gone() && !hangUpTold) {
        // The terminal hung up: as when a window is closed.
        hangUpTold = true;
        events.push_back(FrontEndEvent::hostRequest(HostRequest::Quit));
    }
}

// Reads until nothing waits, in pieces of up to 4096 bytes, and only then lets the decoder expire
// what it holds, so bytes that have already arrived are fed first.
void TerminalFrontEnd::readInput(double now, std::vector<FrontEndEvent>& events) {
    inputs.clear();
    char bytes[4096];
    for (std::string_view got; !(got = terminal->read(bytes)).empty();)
        decoder.feed(got, now, inputs);
    decoder.expire(now, inputs);
    for (const TerminalInput& input : inputs) {
        if (input.kind == TerminalInput::Kind::Attributes) {
            terminal->noteAttributesAnswered();
            // Only plain symbols are upgraded; graphics chosen from the environment stay. The
            // changed kind gives drawPicture a new layout, which clears the symbols from the
            // screen.
            if (input.sixel && traits.graphics == TerminalGraphics::Symbols) {
                traits.graphics = TerminalGraphics::Sixel;
                pending = true;
            }
        } else if (input.kind == TerminalInput::Kind::CellPixels) {
            if (terminal->setCellSize(input.width, input.height)) pending = true;
        } else {
            terminalEvents(input, events);
        }
    }
}

void TerminalFrontEnd::checkSize(double now) {
    if (now - lastSizeCheck < sizeCheckPeriod) return;
    lastSizeCheck = now;
    if (terminal->readSize()) pending = true;
}

// Keeps drawing to about a third of the time. If a drawing took 0.05 s and the frame period were
// 0.04 s, the pause is 0.11 s, and the next frame starts 0.15 s after the last one did.
double TerminalFrontEnd::drawingPause() const {
    return std::max(0.0, 3 * lastDrawing - framePeriod(layout.graphics));
}

void TerminalFrontEnd::drawIfDue(double now) {
    if (terminal->gone() ||
        !frameDue(pending, now - drawingPause(), lastFrame, layout.graphics, terminal->unsent()))
        return;
    if (snapshot.text || snapshot.hostScreen || !snapshot.frame.pixels.empty()) draw();
    pending = false;
    lastFrame = now;
    // Measured before the flush, so this is the cost of building the frame and not of sending it.
    lastDrawing = monotonicSeconds() - now;
    terminal->flush();
}

void TerminalFrontEnd::draw() {
    if (snapshot.text)
        drawText();
    else if (snapshot.hostScreen)
        drawHostScreen();
    else
        drawPicture();
    drawPrompt();
    terminal->send(drawing);
    drawing.clear();
}

void TerminalFrontEnd::startLayout(const Layout& wanted) {
    // An unchanged layout keeps `shown`, and with it the painter's ability to send only what
    // differs.
    if (layoutKnown && wanted == layout) return;
    if (layoutKnown && layout.graphics == TerminalGraphics::Kitty) drawing += deleteKittyImages;
    drawing += "\x1b[0m\x1b[2J";
    layout = wanted;
    layoutKnown = true;
    // An empty `shown` differs in size from the next cells, so paint sends them all; the pen is
    // forgotten because the reset above changed the terminal's colours.
    shown.clear();
    painter.forget();
}

void TerminalFrontEnd::drawText() {
    const TextArea text = textArea(terminal->columns(), terminal->rows(), snapshot.columns,
                                   snapshot.rows, snapshot.cursorRow);
    startLayout({true, false, TerminalGraphics::Symbols, text.area});
    next.resize(size_t(text.area.columns) * size_t(text.area.rows));
    for (int y = 0; y < text.area.rows; ++y)
        for (int x = 0; x < text.area.columns; ++x) {
            // The low four bits of the attribute choose the ink and the next three the background:
            // 0x1F41 is A in colour 15 on colour 1. The top bit is ignored.
            const uint16_t cell =
                snapshot.cells[size_t(text.firstRow + y) * size_t(snapshot.columns) + size_t(x)];
            const uint8_t attribute = uint8_t(cell >> 8);
            next[size_t(y) * size_t(text.area.columns) + size_t(x)] = {
                codePage437(uint8_t(cell)),
                cellColour(snapshot.colours[attribute & 15], traits.colours),
                cellColour(snapshot.colours[(attribute >> 4) & 7], traits.colours)};
        }
    painter.paint(shown, next, text.area, traits.colours, drawing);
    shown.swap(next);
}

void TerminalFrontEnd::drawPicture() {
    const TerminalGraphics graphics = traits.graphics;
    const CellArea area =
        pictureArea(terminal->columns(), terminal->rows(), terminal->cellAspect(), graphics);
    startLayout({false, false, graphics, area});
    if (graphics != TerminalGraphics::Symbols) {
        picture.image(snapshot.frame, area, graphics, terminal->cellWidth(), terminal->cellHeight(),
                      drawing);
        // The image's bytes did not go through the painter, so its record of cursor and colours no
        // longer holds. `shown` is not filled on this path.
        painter.forget();
        return;
    }
    picture.symbols(snapshot.frame, area, snapshot.colours.data(), snapshot.attributes,
                    traits.colours, next);
    painter.paint(shown, next, area, traits.colours, drawing);
    shown.swap(next);
}

void TerminalFrontEnd::drawHostScreen() {
    const CellArea area{0, 0, std::max(terminal->columns(), 1), std::max(terminal->rows(), 1)};
    startLayout({false, true, TerminalGraphics::Symbols, area});
    hostScreenCells(snapshot.screen, area.columns, area.rows, traits.colours, picture, next);
    painter.paint(shown, next, area, traits.colours, drawing);
    shown.swap(next);
}

// The prompt over the last row, after the frame: its cells there are painted again next time.
void TerminalFrontEnd::drawPrompt() {
    if (prompt.empty()) return;
    const int columns = std::max(terminal->columns(), 2), row = std::max(terminal->rows(), 1);
    // On 80 columns a prompt of up to 78 characters is shown whole and a longer one by its last
    // 78; padding brings it to 79. The last column stays free, so the cursor does not come to wrap
    // on the bottom row.
    std::string line = prompt.size() < size_t(columns - 1)
                           ? prompt
                           : prompt.substr(prompt.size() - size_t(columns - 2));
    line.resize(size_t(columns - 1), ' ');
    drawing += "\x1b[" + std::to_string(row) + ";1H\x1b[0;1;30;43m" + line + "\x1b[0m";
    painter.forget();
    // Turns the terminal's last row into a row of the area: with 24 rows and an area starting at
    // row 2, it is 21. An area that does not reach that far has no cells to mark.
    const int areaRow = row - 1 - layout.area.row;
    if (areaRow < 0 || areaRow >= layout.area.rows) return;
    const size_t first = size_t(areaRow) * size_t(layout.area.columns);
    for (size_t i = first; i < first + size_t(layout.area.columns) && i < shown.size(); ++i)
        shown[i].symbol = 0; // looks like nothing drawn: sent again with the next frame
}
