#include "host/frontend/WindowFrontEnd.h"

#include "host/frontend/KeyTranslation.h"
#include "host/frontend/PromptLine.h"
#include "host/frontend/X11Watch.h"

#include <SDL.h>
#include <algorithm>
#include <array>
#include <cmath>
#include <utility>

namespace {

// The front end's own names for SDL's keys; letters and digits by their key.
constexpr std::array<std::pair<SDL_Keycode, HostKey>, 29> sdlKeys{{
    {SDLK_ESCAPE, HostKey::Escape},
    {SDLK_RETURN, HostKey::Enter},
    {SDLK_KP_ENTER, HostKey::KeypadEnter},
    {SDLK_BACKSPACE, HostKey::Backspace},
    {SDLK_TAB, HostKey::Tab},
    {SDLK_UP, HostKey::Up},
    {SDLK_DOWN, HostKey::Down},
    {SDLK_LEFT, HostKey::Left},
    {SDLK_RIGHT, HostKey::Right},
    {SDLK_HOME, HostKey::Home},
    {SDLK_END, HostKey::End},
    {SDLK_PAGEUP, HostKey::PageUp},
    {SDLK_PAGEDOWN, HostKey::PageDown},
    {SDLK_INSERT, HostKey::Insert},
    {SDLK_DELETE, HostKey::Delete},
    {SDLK_F1, HostKey::F1},
    {SDLK_F2, HostKey::F2},
    {SDLK_F3, HostKey::F3},
    {SDLK_F4, HostKey::F4},
    {SDLK_F5, HostKey::F5},
    {SDLK_F6, HostKey::F6},
    {SDLK_F7, HostKey::F7},
    {SDLK_F8, HostKey::F8},
    {SDLK_F9, HostKey::F9},
    {SDLK_F10, HostKey::F10},
    {SDLK_F11, HostKey::F11},
    {SDLK_F12, HostKey::F12},
    {SDLK_PAUSE, HostKey::Pause},
    {SDLK_UNKNOWN, HostKey::Other},
}};

KeyPress keyPressOf(const SDL_KeyboardEvent& key) {
    KeyPress press;
    const SDL_Keycode code = key.keysym.sym;
    const Uint16 mod = key.keysym.mod;
    press.ctrl = (mod & KMOD_CTRL) != 0;
    press.alt = (mod & KMOD_LALT) != 0;
    press.altGr = (mod & KMOD_RALT) != 0;
    if (code >= SDLK_a && code <= SDLK_z) {
        press.key = HostKey::Letter;
        press.symbol = char('a' + (code - SDLK_a));
    } else if (code >= SDLK_0 && code <= SDLK_9) {
        press.key = HostKey::Digit;
        press.symbol = char('0' + (code - SDLK_0));
    } else {
        for (const auto& [sdlCode, hostKey] : sdlKeys)
            if (sdlCode == code) press.key = hostKey;
    }
    return press;
}

} // namespace

struct WindowFrontEnd::Handles {
    // Outlives the window: destroying one whose display is gone must not end the process.
    std::unique_ptr<X11Watch> watch;
    SDL_Window* window = nullptr;
    SDL_Renderer* renderer = nullptr;
    SDL_Texture* texture = nullptr;
    int textureWidth = 0, textureHeight = 0;
    bool destroyed = false; // by another X client
    bool lossTold = false;  // the host was told the window or its display is gone
    // Nothing more is drawn or asked where the window or its display is gone.
    bool gone() const { return destroyed || (watch && watch->connectionLost()); }
    // Whether drawing may go on: the connection looked at first, as drawing does not survive
    // finding it broken.
    bool mayDraw() { return !destroyed && (!watch || watch->stillConnected()); }
    ~Handles() {
        if (texture) SDL_DestroyTexture(texture);
        if (renderer) SDL_DestroyRenderer(renderer);
        if (window) SDL_DestroyWindow(window);
        // SDL's video stays up until the process ends: quitting it unloads the display libraries
        // with what they keep, and a leak checker can then no longer tell whose that was.
    }
};

namespace {

// Starts SDL's video on a real display: X11 or Wayland where their variables name one (or the
// driver SDL_VIDEODRIVER names); SDL's own fallbacks draw nowhere and do not count.
bool startVideo(std::string& error) {
    const bool x11 = SDL_getenv("DISPLAY") != nullptr && *SDL_getenv("DISPLAY") != 0;
    const bool wayland =
        SDL_getenv("WAYLAND_DISPLAY") != nullptr && *SDL_getenv("WAYLAND_DISPLAY") != 0;
    if (SDL_getenv("SDL_VIDEODRIVER") == nullptr) {
        if (!x11 && !wayland) {
            error = "no display could be opened (neither DISPLAY nor WAYLAND_DISPLAY is set)";
            return false;
        }
        SDL_SetHint(SDL_HINT_VIDEODRIVER, wayland ? "wayland,x11" : "x11");
    }
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        error = std::string("no display could be opened (") + SDL_GetError() + ")";
        return false;
    }
    const std::string driver = SDL_GetCurrentVideoDriver();
    if (driver == "offscreen" || driver == "dummy") {
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        error = "no display could be opened (only SDL's " + driver + " driver started)";
        return false;
    }
    return true;
}

} // namespace

std::unique_ptr<WindowFrontEnd> WindowFrontEnd::open(std::string& error) {
    if (!startVideo(error)) return nullptr;
    auto handles = std::make_unique<Handles>();
    handles->window = SDL_CreateWindow("chartrec", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                       960, 720, SDL_WINDOW_RESIZABLE);
    if (handles->window) handles->renderer = SDL_CreateRenderer(handles->window, -1, 0);
    if (!handles->renderer) {
        error = std::string("cannot open a window: ") + SDL_GetError();
        return nullptr;
    }
    handles->watch = X11Watch::watch(handles->window);
    // Every mode fills a 4:3 screen, as on the CRT; the window letterboxes it when resized.
    SDL_RenderSetLogicalSize(handles->renderer, 640, 480);
    SDL_StartTextInput();
    return std::unique_ptr<WindowFrontEnd>(new WindowFrontEnd(std::move(handles)));
}

WindowFrontEnd::WindowFrontEnd(std::unique_ptr<Handles> handles) : sdl(std::move(handles)) {}
WindowFrontEnd::~WindowFrontEnd() = default;

void WindowFrontEnd::present(const VideoAdapter& video) {
    video.render(frame);
    drawPromptLine(frame, prompt);
    upload(frame);
}

void WindowFrontEnd::presentFrame(const RgbFrame& shown) {
    if (prompt.empty()) return upload(shown);
    frame = shown;
    drawPromptLine(frame, prompt);
    upload(frame);
}

// The frame into the texture, stretched to the window's 4:3 like every mode.
void WindowFrontEnd::upload(const RgbFrame& shown) {
    if (!sdl->mayDraw()) return;
    if (sdl->texture == nullptr || sdl->textureWidth != shown.width ||
        sdl->textureHeight != shown.height) {
        if (sdl->texture) SDL_DestroyTexture(sdl->texture);
        sdl->texture = SDL_CreateTexture(sdl->renderer, SDL_PIXELFORMAT_RGB24,
                                         SDL_TEXTUREACCESS_STREAMING, shown.width, shown.height);
        if (sdl->texture == nullptr) return;
        SDL_SetTextureScaleMode(sdl->texture, SDL_ScaleModeNearest);
        sdl->textureWidth = shown.width;
        sdl->textureHeight = shown.height;
    }
    SDL_UpdateTexture(sdl->texture, nullptr, shown.pixels.data(), shown.width * 3);
    showTexture();
}

// The last frame again, as after a resize or when the window was uncovered.
void WindowFrontEnd::showTexture() {
    if (!sdl->mayDraw()) return;
    SDL_SetRenderDrawColor(sdl->renderer, 0, 0, 0, 255);
    SDL_RenderClear(sdl->renderer);
    if (sdl->texture) SDL_RenderCopy(sdl->renderer, sdl->texture, nullptr, nullptr);
    SDL_RenderPresent(sdl->renderer);
}

void WindowFrontEnd::setTitle(const std::string& title) {
    if (sdl->gone()) return;
    SDL_SetWindowTitle(sdl->window, title.c_str());
}

void WindowFrontEnd::toggleFullScreen() {
    if (sdl->gone()) return;
    const bool full = (SDL_GetWindowFlags(sdl->window) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
    SDL_SetWindowFullscreen(sdl->window, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
}

void WindowFrontEnd::pollEvents(std::vector<FrontEndEvent>& events) {
    SDL_Event event;
    while (SDL_PollEvent(&event))
        handle(&event, events);
    if (sdl->gone() && !sdl->lossTold) {
        sdl->lossTold = true;
        events.push_back(FrontEndEvent::hostRequest(sdl->destroyed ? HostRequest::WindowDestroyed
                                                                   : HostRequest::DisplayLost));
    }
}

void WindowFrontEnd::waitEvents(double seconds, std::vector<FrontEndEvent>& events) {
    SDL_Event event;
    const int milliseconds = int(std::lround(std::clamp(seconds, 0.0, 3600.0) * 1000));
    if (SDL_WaitEventTimeout(&event, milliseconds)) handle(&event, events);
    pollEvents(events);
}

void WindowFrontEnd::handle(const void* raw, std::vector<FrontEndEvent>& events) {
    const SDL_Event& event = *static_cast<const SDL_Event*>(raw);
    switch (event.type) {
    case SDL_QUIT: events.push_back(FrontEndEvent::hostRequest(HostRequest::Quit)); return;
    case SDL_TEXTINPUT: textKeystrokes(event.text.text, events); return;
    case SDL_KEYDOWN:
        if (const auto meaning = translateKey(keyPressOf(event.key)))
            if (!event.key.repeat || repeatsWhenHeld(*meaning)) events.push_back(*meaning);
        return;
    case SDL_MOUSEWHEEL:
        if (event.wheel.y != 0)
            events.push_back(FrontEndEvent::wheel(
                event.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -event.wheel.y : event.wheel.y));
        return;
    case SDL_MOUSEMOTION:
        if ((event.motion.state & SDL_BUTTON_LMASK) != 0 && event.motion.xrel != 0)
            events.push_back(FrontEndEvent::drag(event.motion.xrel));
        return;
    case SDL_SYSWMEVENT:
        if (sdl->watch && sdl->watch->destroys(*event.syswm.msg)) sdl->destroyed = true;
        return;
    case SDL_WINDOWEVENT:
        if (event.window.event == SDL_WINDOWEVENT_EXPOSED ||
            event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED)
            showTexture();
        return;
    default: return;
    }
}
