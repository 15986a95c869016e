#pragma once

#include "host/frontend/FrontEnd.h"
#include "host/web/CanvasPixels.h"
#include "host/web/PageKeys.h"
#include "host/web/PagePointer.h"
#include "host/web/PageTurns.h"

#include <string>
#include <vector>

// The web page: the emulated screen in its <canvas> at the mode's native size (the page's style
// scales it to 4:3 with crisp pixels), or the roll viewer's frame instead; keys typed at the
// canvas translated as PageKeys says, the page's buttons as the window's hotkeys, the wheel and
// drags over the canvas for the viewer as PagePointer says. While one is open the page's
// handlers reach it.
//
// The run is one long call that never returns to the browser by itself: the front end gives the
// browser its turn when the host takes events (every few milliseconds of wall time, paced or not;
// about once a frame at most, as PageTurns says) and while the host waits, so that the page
// paints, takes keys and hears the microphone.
class WebFrontEnd final : public FrontEnd {
public:
    // While the run goes, or once it has ended (the page then disables what only a run can do).
    enum class After : uint8_t { RunStarted, RunEnded };
    explicit WebFrontEnd(After when = After::RunStarted);
    ~WebFrontEnd() override;
    WebFrontEnd(const WebFrontEnd&) = delete;
    WebFrontEnd& operator=(const WebFrontEnd&) = delete;

    bool interactive() const override { return true; }
    void present(const VideoAdapter& video) override;
    void presentFrame(const RgbFrame& frame) override;
    void setTitle(const std::string& title) override;
    void pollEvents(std::vector<FrontEndEvent>& events) override;
    void waitEvents(double seconds, std::vector<FrontEndEvent>& events) override;
    void toggleFullScreen() override;
    void setPrompt(const std::string& line) override { prompt = line; }

    // The emulated screen as last presented, and shown again after the run (the viewer closed).
    const RgbFrame& shownScreen() const { return frame; }
    void presentStill(const RgbFrame& screen);

    // The frame as a PNG download, named as the window's screenshots are.
    void downloadScreenshot(const RgbFrame& frame);

    // From the page's handlers, while the run has given the browser its turn.
    bool keyDown(const PageKey& key);
    void request(HostRequest request);
    void markGiven(const std::string& text);
    // Taken only while the viewer is shown; otherwise the page scrolls as pages do.
    void wheel(double deltaY, int deltaMode);
    void drag(double cssPixels, double canvasWidth);
    void dragEnded() { pointer.endDrag(); }

private:
    const std::vector<uint8_t>& rgbaOf(const RgbFrame& frame);
    // Puts on the canvas what of `frame` it does not show yet.
    void show(const RgbFrame& frame);
    void showViewer(bool shown);

    std::vector<FrontEndEvent> pending;
    RgbFrame frame;
    std::vector<uint8_t> rgba; // a screenshot's
    CanvasPixels canvas;       // what the canvas shows
    PagePointer pointer;
    PageTurns turns;
    std::string prompt;
    bool viewerShown = false;
    int shownWidth = 0; // of the frame on the canvas
};
