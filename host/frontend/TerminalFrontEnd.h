#pragma once

#include "host/frontend/FrontEnd.h"
#include "host/frontend/TerminalCells.h"
#include "host/frontend/TerminalKeys.h"
#include "host/frontend/TerminalRules.h"

#include <array>
#include <memory>
#include <string>
#include <vector>

// Whether standard input and output are a terminal this process may take over: both are one,
// and the process runs in its foreground (a background job would be stopped at its first
// change of the terminal's settings).
bool onForegroundTerminal();

// The recorder in the terminal it was started from: the emulated screen drawn at the terminal's
// size and shape, in sixel or kitty images where the terminal draws them and otherwise in block
// symbols (through libchafa), text screens as text, only the cells that changed and no more
// often than TerminalRules says; keys read in raw mode and decoded as TerminalKeys says. The
// terminal is given back as it was however the run ends, since the run ends by unwinding.
class TerminalFrontEnd final : public FrontEnd {
public:
    // Takes over the terminal of standard output; nothing, with the reason in `error`, where
    // there is none or it cannot draw.
    static std::unique_ptr<TerminalFrontEnd> open(std::string& error);

    ~TerminalFrontEnd() override;
    TerminalFrontEnd(const TerminalFrontEnd&) = delete;
    TerminalFrontEnd& operator=(const TerminalFrontEnd&) = delete;

    bool interactive() const override { return true; }
    void present(const VideoAdapter& video) override;
    void presentFrame(const RgbFrame& frame) override;
    void setTitle(const std::string& title) override;
    void pollEvents(std::vector<FrontEndEvent>& events) override;
    void waitEvents(double seconds, std::vector<FrontEndEvent>& events) override;

private:
    struct Tty;
    struct Converter;
    // The screen as last presented, kept until it is drawn.
    struct Snapshot {
        bool text = false;
        RgbFrame frame;
        std::vector<uint16_t> cells;
        int columns = 0, rows = 0, cursorRow = 0;
        std::array<Rgb, 16> colours{};
        int attributes = 0; // colours in use
    };
    // What the last frame was drawn as: another way or place starts on a clear screen.
    struct Layout {
        bool text = false;
        TerminalGraphics graphics = TerminalGraphics::Symbols;
        CellArea area;
        friend bool operator==(const Layout&, const Layout&) = default;
    };

    TerminalFrontEnd(std::unique_ptr<Tty> tty, TerminalTraits traits);
    void service(double seconds, std::vector<FrontEndEvent>& events);
    void readInput(double now, std::vector<FrontEndEvent>& events);
    void checkSize(double now);
    void drawIfDue(double now);
    void draw();
    void drawText();
    void drawPicture();
    void startLayout(const Layout& layout);
    void flushOutput();
    void restore();

    std::unique_ptr<Tty> tty;
    std::unique_ptr<Converter> converter;
    TerminalTraits traits;
    TerminalKeyDecoder decoder;
    std::vector<TerminalInput> inputs;
    Snapshot snapshot;
    bool pending = false; // presented but not yet drawn
    double lastFrame = -1e9, lastSizeCheck = 0;
    Layout layout;
    bool layoutKnown = false;
    std::vector<TerminalCell> shown, next;
    CellPainter painter;
    std::string title;
};
