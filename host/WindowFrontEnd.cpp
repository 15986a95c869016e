/*
 * Shows the emulated screen in an SDL window and turns SDL events into BIOS-style keystrokes or
 * host requests. open starts the video, creates the window and renderer, and only then builds the
 * object, so present and the event methods can rely on both. Printable characters come from text
 * events, while control keys, Alt combinations and hotkeys come from key-down events. Both kinds
 * pass through handle, which presses keys on the keyboard or appends to the caller's request list.
 */
#include "host/WindowFrontEnd.h"

#include "host/KeyScript.h"

#include <SDL.h>
#include <array>
#include <cmath>
#include <utility>

namespace {

// Scan codes of the letters on the PC keyboard, a to z.
constexpr std::array<uint8_t, 26> letterScanCodes{
    0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22, 0x23, 0x17, 0x24, 0x25, 0x26, 0x32,
    0x31, 0x18, 0x19, 0x10, 0x13, 0x1F, 0x14, 0x16, 0x2F, 0x11, 0x2D, 0x15, 0x2C};

// Keys the BIOS stores by name, with the SDL key that gives each.
constexpr std::array<std::pair<SDL_Keycode, const char*>, 27> namedSdlKeys{{
    {SDLK_ESCAPE, "ESC"},     {SDLK_RETURN, "ENTER"},
    {SDLK_KP_ENTER, "ENTER"}, {SDLK_BACKSPACE, "BACKSPACE"},
    {SDLK_TAB, "TAB"},        {SDLK_UP, "UP"},
    {SDLK_DOWN, "DOWN"},      {SDLK_LEFT, "LEFT"},
    {SDLK_RIGHT, "RIGHT"},    {SDLK_HOME, "HOME"},
    {SDLK_END, "END"},        {SDLK_PAGEUP, "PGUP"},
    {SDLK_PAGEDOWN, "PGDN"},  {SDLK_INSERT, "INS"},
    {SDLK_DELETE, "DEL"},     {SDLK_F1, "F1"},
    {SDLK_F2, "F2"},          {SDLK_F3, "F3"},
    {SDLK_F4, "F4"},          {SDLK_F5, "F5"},
    {SDLK_F6, "F6"},          {SDLK_F7, "F7"},
    {SDLK_F8, "F8"},          {SDLK_F9, "F9"},
    {SDLK_F10, "F10"},        {SDLK_F11, "F11"},
    {SDLK_F12, "F12"},
}};

// Nothing for keys outside the table, including plain letters and digits, which arrive as text
// events instead.
std::optional<Keystroke> namedKeystroke(SDL_Keycode key) {
    for (const auto& [code, name] : namedSdlKeys)
        if (code == key) return keystrokeNamed(name);
    return std::nullopt;
}

} // namespace

// Defined here so that the header needs no SDL types. Members stay null until created, so the
// destructor also cleans up after an open that fails halfway.
struct WindowFrontEnd::Handles {
    SDL_Window* window = nullptr;
    SDL_Renderer* renderer = nullptr;
    SDL_Texture* texture = nullptr;
    int textureWidth = 0, textureHeight = 0;
    ~Handles() {
        // Texture, renderer, window, in that order: destroying a renderer frees its textures, so
        // the reverse would leave a dangling pointer to destroy.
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
    // A driver named by the user skips the check of the display variables; whether it draws on a
    // real screen is tested after the start.
    if (SDL_getenv("SDL_VIDEODRIVER") == nullptr) {
        if (!x11 && !wayland) {
            error = "no display could be opened (neither DISPLAY nor WAYLAND_DISPLAY is set)";
            return false;
        }
        // With both displays set, SDL tries Wayland first and falls back to X11.
        SDL_SetHint(SDL_HINT_VIDEODRIVER, wayland ? "wayland,x11" : "x11");
    }
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        error = std::string("no display could be opened (") + SDL_GetError() + ")";
        return false;
    }
    // The start can succeed on a driver without a screen, so the name of the driver decides, and
    // the start is undone for those two.
    const std::string driver = SDL_GetCurrentVideoDriver();
    if (driver == "offscreen" || driver == "dummy") {
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        error = "no display could be opened (only SDL's " + driver + " driver started)";
        return false;
    }
    return true;
}

} // namespace

// Really starts the video and leaves it running on success; a later open starts it again, which
// SDL counts rather than repeats.
bool WindowFrontEnd::displayAvailable() {
    std::string error;
    return startVideo(error);
}

std::unique_ptr<WindowFrontEnd> WindowFrontEnd::open(std::string& error) {
    if (!startVideo(error)) {
        error += "; run with --video headless";
        return nullptr;
    }
    auto handles = std::make_unique<Handles>();
    handles->window = SDL_CreateWindow("chartrec", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                       960, 720, SDL_WINDOW_RESIZABLE);
    if (handles->window) handles->renderer = SDL_CreateRenderer(handles->window, -1, 0);
    // Without a window no renderer is attempted, so this one test covers both failures.
    if (!handles->renderer) {
        error = std::string("cannot open a window: ") + SDL_GetError();
        return nullptr;
    }
    // Every mode fills a 4:3 screen, as on the CRT; the window letterboxes it when resized.
    SDL_RenderSetLogicalSize(handles->renderer, 640, 480);
    // Text events are what carry printable characters to handle; without them only named keys and
    // combinations would work.
    SDL_StartTextInput();
    // The constructor is private, which rules out make_unique.
    return std::unique_ptr<WindowFrontEnd>(new WindowFrontEnd(std::move(handles)));
}

WindowFrontEnd::WindowFrontEnd(std::unique_ptr<Handles> handles) : sdl(std::move(handles)) {}
WindowFrontEnd::~WindowFrontEnd() = default;

void WindowFrontEnd::present(const VideoAdapter& video) {
    video.render(frame);
    // The texture is kept between frames and made anew only when the frame size changes, as on a
    // switch of video mode.
    if (sdl->texture == nullptr || sdl->textureWidth != frame.width ||
        sdl->textureHeight != frame.height) {
        if (sdl->texture) SDL_DestroyTexture(sdl->texture);
        sdl->texture = SDL_CreateTexture(sdl->renderer, SDL_PIXELFORMAT_RGB24,
                                         SDL_TEXTUREACCESS_STREAMING, frame.width, frame.height);
        // Skips this frame; the null texture makes the next call try again.
        if (sdl->texture == nullptr) return;
        SDL_SetTextureScaleMode(sdl->texture, SDL_ScaleModeNearest);
        sdl->textureWidth = frame.width;
        sdl->textureHeight = frame.height;
    }
    // RGB24 rows are packed, three bytes per pixel without padding, hence the pitch: 640 pixels
    // take 1920 bytes.
    SDL_UpdateTexture(sdl->texture, nullptr, frame.pixels.data(), frame.width * 3);
    // Black also fills the letterbox bars, which the copy below does not cover.
    SDL_SetRenderDrawColor(sdl->renderer, 0, 0, 0, 255);
    SDL_RenderClear(sdl->renderer);
    SDL_RenderCopy(sdl->renderer, sdl->texture, nullptr, nullptr);
    SDL_RenderPresent(sdl->renderer);
}

void WindowFrontEnd::setTitle(const std::string& title) {
    SDL_SetWindowTitle(sdl->window, title.c_str());
}

void WindowFrontEnd::pollEvents(Keyboard& keyboard, std::vector<WindowRequest>& requests) {
    SDL_Event event;
    while (SDL_PollEvent(&event))
        handle(&event, keyboard, requests);
}

void WindowFrontEnd::waitEvents(double seconds, Keyboard& keyboard,
                                std::vector<WindowRequest>& requests) {
    SDL_Event event;
    // SDL has already taken this event off its queue, so it must be handled here, before the rest,
    // or it would be lost.
    if (SDL_WaitEventTimeout(&event, int(std::lround(seconds * 1000))))
        handle(&event, keyboard, requests);
    pollEvents(keyboard, requests);
}

// The event comes as a plain pointer to keep SDL out of the header; it must point to an SDL_Event.
// The checks run from special to general, and each match returns, so a hotkey never reaches the
// emulated keyboard as well.
void WindowFrontEnd::handle(const void* raw, Keyboard& keyboard,
                            std::vector<WindowRequest>& requests) {
    const SDL_Event& event = *static_cast<const SDL_Event*>(raw);
    if (event.type == SDL_QUIT) {
        requests.push_back(WindowRequest::Quit);
        return;
    }
    if (event.type == SDL_TEXTINPUT) {
        // Printable characters as the keyboard layout types them.
        for (const char* c = event.text.text; *c != 0; ++c)
            if (*c >= ' ' && *c < 127) keyboard.press(keystroke(0, uint8_t(*c)));
        return;
    }
    // Held keys repeat, because SDL sends further key-down events for them.
    if (event.type != SDL_KEYDOWN) return;
    const SDL_Keycode key = event.key.keysym.sym;
    const Uint16 mod = event.key.keysym.mod;
    const bool ctrl = (mod & KMOD_CTRL) != 0;
    // Right Alt is AltGr on many layouts: its characters arrive as text.
    const bool alt = (mod & KMOD_LALT) != 0;
    if (alt && (key == SDLK_RETURN || key == SDLK_KP_ENTER)) {
        const bool full = (SDL_GetWindowFlags(sdl->window) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
        SDL_SetWindowFullscreen(sdl->window, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
        return;
    }
    // These keys are requests only with Ctrl; alone they fall through to the named keys below.
    if (ctrl && key == SDLK_F5) return requests.push_back(WindowRequest::Screenshot);
    if (ctrl && key == SDLK_F11) return requests.push_back(WindowRequest::RateDown);
    if (ctrl && key == SDLK_F12) return requests.push_back(WindowRequest::RateUp);
    if (key == SDLK_PAUSE) {
        if (ctrl)
            keyboard.press(ctrlBreakKeystroke); // Ctrl-Break
        else
            requests.push_back(WindowRequest::TogglePause);
        return;
    }
    const bool letter = key >= SDLK_a && key <= SDLK_z;
    // Ctrl with right Alt is left out because some layouts report AltGr that way, and its
    // character comes as text.
    if (letter && (ctrl || alt) && !(ctrl && (mod & KMOD_RALT))) {
        const uint8_t scan = letterScanCodes[size_t(key - SDLK_a)];
        // Ctrl+C gives scan code 0x2E with character 3. With Alt, even if Ctrl is held too, the
        // character is 0.
        keyboard.press(ctrl && !alt ? keystroke(scan, uint8_t(key - SDLK_a + 1))
                                    : keystroke(scan, 0));
        return;
    }
    // Alt+1 to Alt+9 give scan codes 0x78 to 0x80.
    if (alt && key >= SDLK_1 && key <= SDLK_9)
        return void(keyboard.press(keystroke(uint8_t(0x78 + key - SDLK_1), 0)));
    // On its own because 0 comes before 1 among the key codes but after 9 among the scan codes.
    if (alt && key == SDLK_0) return void(keyboard.press(keystroke(0x81, 0)));
    if (const auto named = namedKeystroke(key)) keyboard.press(*named);
}
