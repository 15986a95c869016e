#pragma once

#include "host/frontend/FrontEnd.h"
#include "host/frontend/ScreenText.h"
#include "host/frontend/TerminalCells.h"
#include "host/frontend/TerminalDevice.h"
#include "host/frontend/TerminalKeys.h"
#include "host/frontend/TerminalPicture.h"
#include "host/frontend/TerminalRules.h"
#include "host/frontend/TerminalScreen.h"

#include <array>
#include <memory>
#include <string>
#include <vector>

// The recorder in the terminal it was started from: the emulated screen drawn at the terminal's
// size and shape, in sixel or kitty images where the terminal draws them and otherwise in block
// symbols (through libchafa), text screens as text (graphics screens of nothing but characters
// too), only the cells that changed and no more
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
    void presentScreen(const HostScreen& screen) override;
    void setPrompt(const std::string& line) override;
    void setTitle(const std::string& title) override;
    void pollEvents(std::vector<FrontEndEvent>& events) override;
    void waitEvents(double seconds, std::vector<FrontEndEvent>& events) override;

private:
    // The screen as last presented, kept until it is drawn.
    struct Snapshot {
        bool text = false;
        bool hostScreen = false; // `screen` rather than `frame`
        HostScreen screen;
        RgbFrame frame;
        std::vector<uint16_t> cells;
        int columns = 0, rows = 0, cursorRow = 0;
        std::array<Rgb, 16> colours{};
        int attributes = 0; // colours in use
    };
    // What the last frame was drawn as: another way or place starts on a clear screen.
    struct Layout {
        bool text = false;
        bool hostScreen = false;
        TerminalGraphics graphics = TerminalGraphics::Symbols;
        CellArea area;
        friend bool operator==(const Layout&, const Layout&) = default;
    };

    TerminalFrontEnd(std::unique_ptr<TerminalDevice> terminal, TerminalTraits traits);
    void service(double seconds, std::vector<FrontEndEvent>& events);
    void readInput(double now, std::vector<FrontEndEvent>& events);
    void checkSize(double now);
    void drawIfDue(double now);
    void draw();
    void drawText();
    void drawPicture();
    void drawHostScreen();
    void drawPrompt();
    void startLayout(const Layout& layout);

    std::unique_ptr<TerminalDevice> terminal;
    TerminalPicture picture;
    ScreenTextReader screenText;
    TerminalTraits traits;
    TerminalKeyDecoder decoder;
    std::vector<TerminalInput> inputs;
    Snapshot snapshot;
    bool pending = false;    // presented but not yet drawn
    bool hangUpTold = false; // the host was asked to quit when the terminal hung up
    double lastFrame = -1e9, lastSizeCheck = 0;
    // How long the last frame took to draw. Where drawing is slow (a small machine, or a build
    // that checks every access), the next frame waits longer than the frame period, so that
    // drawing takes at most a third of the time and the recorder keeps the rest.
    double lastDrawing = 0;
    double drawingPause() const;
    Layout layout;
    bool layoutKnown = false;
    std::vector<TerminalCell> shown, next;
    CellPainter painter;
    std::string drawing; // the bytes of the frame being drawn
    std::string title;
    std::string prompt; // the host's line over the last row; empty: none
};
