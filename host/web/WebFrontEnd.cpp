#include "host/web/WebFrontEnd.h"

#include "host/frontend/PromptLine.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <emscripten.h>
#include <utility>

// The page's side is host/web/page/page.js (chartrecPage); these are its entry points.
EM_JS(void, pageAttach, (void* frontEnd, int runEnded),
      { chartrecPage.attach(frontEnd, runEnded != 0); });
EM_JS(void, pageDetach, (), { chartrecPage.detach(); });
// The frame's RGBA, of which only the box at `left`, `top`, `boxWidth` x `boxHeight` differs
// from what the canvas shows.
EM_JS(void, pagePresent,
      (const uint8_t* rgba, int width, int height, int left, int top, int boxWidth, int boxHeight),
      {
          chartrecPage.present(HEAPU8.subarray(rgba, rgba + width * height * 4), width, height,
                               left, top, boxWidth, boxHeight);
      });
// The canvas shows the roll viewer (the wheel and drags are then the viewer's) or the screen.
EM_JS(void, pageShowViewer, (int shown), { chartrecPage.showViewer(shown != 0); });
EM_JS(void, pageSetTitle, (const char* title), { chartrecPage.setTitle(UTF8ToString(title)); });
EM_JS(void, pageToggleFullScreen, (), { chartrecPage.toggleFullScreen(); });
EM_JS(void, pageDownload, (const uint8_t* rgba, int width, int height), {
    chartrecPage.downloadScreenshot(HEAPU8.subarray(rgba, rgba + width * height * 4), width,
                                    height);
});
// Gives the browser its turn: back after `milliseconds`, or as soon as the page has something
// for the run when `wakeOnInput` is set; with 0, right after the browser's pending work.
EM_ASYNC_JS(void, pageSleep, (double milliseconds, int wakeOnInput),
            { await chartrecPage.sleep(milliseconds, wakeOnInput != 0); });

namespace {

// The hotkeys' requests by the numbers the page's buttons send (page.js: requests).
constexpr std::array<HostRequest, 8> pageRequests{
    HostRequest::Quit,   HostRequest::Screenshot,  HostRequest::RateDown,
    HostRequest::RateUp, HostRequest::TogglePause, HostRequest::FullScreen,
    HostRequest::Mark,   HostRequest::RollViewer};

} // namespace

extern "C" {

// KeyboardEvent.code and .key, and its Ctrl (1), Alt (2), AltGr (4) and repeat (8) as bits;
// returns 1 when the key means something to the run, so that the page keeps it from the browser.
EMSCRIPTEN_KEEPALIVE int chartrec_page_key(WebFrontEnd* frontEnd, const char* code, const char* key,
                                           int modifiers) {
    return frontEnd->keyDown({code, key, (modifiers & 1) != 0, (modifiers & 2) != 0,
                              (modifiers & 4) != 0, (modifiers & 8) != 0})
               ? 1
               : 0;
}

// WheelEvent.deltaY and .deltaMode over the canvas.
EMSCRIPTEN_KEEPALIVE void chartrec_page_wheel(WebFrontEnd* frontEnd, double deltaY, int mode) {
    frontEnd->wheel(deltaY, mode);
}

// A pointer moved rightwards by `cssPixels` with its button held, over the canvas shown
// `shownWidth` CSS pixels wide; a negative width: the drag ended.
EMSCRIPTEN_KEEPALIVE void chartrec_page_drag(WebFrontEnd* frontEnd, double cssPixels,
                                             double shownWidth) {
    if (shownWidth < 0)
        frontEnd->dragEnded();
    else
        frontEnd->drag(cssPixels, shownWidth);
}

// The page's Mark with the text of its field beside it: a mark now, numbered when empty.
EMSCRIPTEN_KEEPALIVE void chartrec_page_mark(WebFrontEnd* frontEnd, const char* text) {
    frontEnd->markGiven(text);
}

EMSCRIPTEN_KEEPALIVE void chartrec_page_request(WebFrontEnd* frontEnd, int request) {
    if (request >= 0 && size_t(request) < pageRequests.size())
        frontEnd->request(pageRequests[size_t(request)]);
}
}

WebFrontEnd::WebFrontEnd(After when) {
    pageAttach(this, when == After::RunEnded ? 1 : 0);
}

WebFrontEnd::~WebFrontEnd() {
    pageDetach();
}

const std::vector<uint8_t>& WebFrontEnd::rgbaOf(const RgbFrame& rgb) {
    const size_t pixels = size_t(rgb.width) * size_t(rgb.height);
    rgba.resize(pixels * 4);
    for (size_t i = 0; i < pixels; ++i) {
        rgba[i * 4] = rgb.pixels[i * 3];
        rgba[i * 4 + 1] = rgb.pixels[i * 3 + 1];
        rgba[i * 4 + 2] = rgb.pixels[i * 3 + 2];
        rgba[i * 4 + 3] = 255;
    }
    return rgba;
}

void WebFrontEnd::show(const RgbFrame& shown) {
    const CanvasBox changed = canvas.take(shown);
    if (changed.empty()) return;
    pagePresent(canvas.rgba().data(), shown.width, shown.height, changed.left, changed.top,
                changed.width, changed.height);
}

void WebFrontEnd::present(const VideoAdapter& video) {
    video.render(frame);
    drawPromptLine(frame, prompt);
    showViewer(false);
    show(frame);
}

void WebFrontEnd::presentStill(const RgbFrame& screen) {
    showViewer(false);
    show(screen);
}

void WebFrontEnd::presentFrame(const RgbFrame& shown) {
    showViewer(true);
    if (prompt.empty()) {
        show(shown);
    } else {
        frame = shown;
        drawPromptLine(frame, prompt);
        show(frame);
    }
    shownWidth = shown.width;
}

void WebFrontEnd::showViewer(bool shown) {
    if (shown == viewerShown) return;
    viewerShown = shown;
    pointer.endDrag();
    pageShowViewer(shown ? 1 : 0);
}

void WebFrontEnd::setTitle(const std::string& title) {
    pageSetTitle(title.c_str());
}

void WebFrontEnd::toggleFullScreen() {
    pageToggleFullScreen();
}

void WebFrontEnd::downloadScreenshot(const RgbFrame& shot) {
    pageDownload(rgbaOf(shot).data(), shot.width, shot.height);
}

void WebFrontEnd::pollEvents(std::vector<FrontEndEvent>& events) {
    // The host takes events every few milliseconds of wall time: the browser's turn, once a frame.
    if (turns.pollTakesTurn(emscripten_get_now() / 1000)) {
        pageSleep(0, 0);
        turns.turnEnded(emscripten_get_now() / 1000);
    }
    events.insert(events.end(), pending.begin(), pending.end());
    pending.clear();
}

void WebFrontEnd::waitEvents(double seconds, std::vector<FrontEndEvent>& events) {
    if (pending.empty()) {
        pageSleep(std::clamp(seconds, 0.0, 3600.0) * 1000, 1);
        turns.turnEnded(emscripten_get_now() / 1000);
    }
    events.insert(events.end(), pending.begin(), pending.end());
    pending.clear();
}

bool WebFrontEnd::keyDown(const PageKey& key) {
    return pageKeyEvents(key, pending);
}

void WebFrontEnd::request(HostRequest what) {
    pending.push_back(FrontEndEvent::hostRequest(what));
}

void WebFrontEnd::markGiven(const std::string& text) {
    pending.push_back(FrontEndEvent::markGiven(text));
}

void WebFrontEnd::wheel(double deltaY, int deltaMode) {
    if (!viewerShown) return;
    if (const int notches = pointer.wheelNotches(deltaY, deltaMode))
        pending.push_back(FrontEndEvent::wheel(notches));
}

void WebFrontEnd::drag(double cssPixels, double canvasWidth) {
    if (!viewerShown) return;
    if (const int pixels = pointer.dragPixels(cssPixels, canvasWidth, shownWidth))
        pending.push_back(FrontEndEvent::drag(pixels));
}
