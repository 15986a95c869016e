#pragma once

#include "host/frontend/FrontEnd.h"

#include <memory>
#include <string>
#include <vector>

// The SDL2 window: the emulated screen in its displayed colours at the 4:3 shape of a CRT
// (640x200 pixels 2.4 times taller than wide), crisp when scaled, resizable, full screen on
// request. Keys pressed in it are translated as KeyTranslation says.
class WindowFrontEnd final : public FrontEnd {
public:
    // Opens the window; nothing, with the reason in `error`, without a display.
    static std::unique_ptr<WindowFrontEnd> open(std::string& error);

    ~WindowFrontEnd() override;
    WindowFrontEnd(const WindowFrontEnd&) = delete;
    WindowFrontEnd& operator=(const WindowFrontEnd&) = delete;

    bool interactive() const override { return true; }
    void present(const VideoAdapter& video) override;
    void presentFrame(const RgbFrame& shown) override;
    void setTitle(const std::string& title) override;
    void pollEvents(std::vector<FrontEndEvent>& events) override;
    void waitEvents(double seconds, std::vector<FrontEndEvent>& events) override;
    void toggleFullScreen() override;
    void setPrompt(const std::string& line) override { prompt = line; }

private:
    struct Handles;
    explicit WindowFrontEnd(std::unique_ptr<Handles> handles);
    void handle(const void* event, std::vector<FrontEndEvent>& events);
    void showTexture();
    void upload(const RgbFrame& shown);

    std::unique_ptr<Handles> sdl;
    RgbFrame frame;
    std::string prompt;
};
