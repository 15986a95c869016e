#pragma once

#include "platform/Keyboard.h"
#include "platform/VideoAdapter.h"

#include <memory>
#include <string>
#include <vector>

// What the host's hotkeys in the window ask for; the module never sees them.
enum class WindowRequest { Quit, Screenshot, RateDown, RateUp, TogglePause };

// The SDL2 window: the emulated screen in its displayed colours at the 4:3 shape of a CRT
// (640x200 pixels 2.4 times taller than wide), crisp when scaled, resizable, Alt+Enter for full
// screen. Keys pressed in it reach the emulated keyboard as the BIOS would store them.
class WindowFrontEnd {
public:
    // Opens the window; nothing, with the reason in `error`, without a display.
    static std::unique_ptr<WindowFrontEnd> open(std::string& error);
    // Whether a window could be opened here.
    static bool displayAvailable();

    ~WindowFrontEnd();
    WindowFrontEnd(const WindowFrontEnd&) = delete;
    WindowFrontEnd& operator=(const WindowFrontEnd&) = delete;

    void present(const VideoAdapter& video);
    void setTitle(const std::string& title);
    // Takes the waiting events: keys into the keyboard, hotkeys into `requests`.
    void pollEvents(Keyboard& keyboard, std::vector<WindowRequest>& requests);
    // Waits up to `seconds` for an event, then takes what is waiting.
    void waitEvents(double seconds, Keyboard& keyboard, std::vector<WindowRequest>& requests);

private:
    struct Handles;
    explicit WindowFrontEnd(std::unique_ptr<Handles> handles);
    void handle(const void* event, Keyboard& keyboard, std::vector<WindowRequest>& requests);

    std::unique_ptr<Handles> sdl;
    RgbFrame frame;
};
