#include "host/frontend/X11Watch.h"

#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xlib.h>
#include <X11/Xproto.h>
#include <atomic>
#include <dlfcn.h>

namespace {

// The error handler in place before ours, for every error that is not about a window gone.
// Xlib calls its error handler with no data of ours: this is the one place it can look.
std::atomic<XErrorHandler> handlerBefore{nullptr};

// A request that named a window or drawable already destroyed fails so; the window's end comes
// as its DestroyNotify. Every other error goes on to the handler before (in the end Xlib's,
// which reports it and exits).
int passGoneWindowErrors(Display* display, XErrorEvent* error) {
    if (error->error_code == BadWindow || error->error_code == BadDrawable) return 0;
    const XErrorHandler before = handlerBefore.load();
    return before ? before(display, error) : 0;
}

// Xlib's own I/O error handler writes its report; the run writes its own line.
int quietIoError(Display*) {
    return 0;
}

} // namespace

// Mesa's software GL (Xvfb, SSH forwarding, any display without direct rendering) asks the
// window's size at every frame and takes the answer without looking whether one came: when the
// connection breaks during that question, it sizes its buffers from whatever was in the memory
// and its rasterising threads write past them. This one definition, which the dynamic linker
// finds before libX11's, asks as libX11 does and, where no answer came, says a 1x1 window at
// the origin instead of nothing.
extern "C" Status XGetGeometry(Display* display, Drawable drawable, Window* root, int* x, int* y,
                               unsigned* width, unsigned* height, unsigned* border,
                               unsigned* depth) {
    using Ask = Status (*)(Display*, Drawable, Window*, int*, int*, unsigned*, unsigned*, unsigned*,
                           unsigned*);
    const auto libX11 = reinterpret_cast<Ask>(dlsym(RTLD_NEXT, "XGetGeometry"));
    if (libX11 && libX11(display, drawable, root, x, y, width, height, border, depth)) return 1;
    *root = None;
    *x = *y = 0;
    *width = *height = 1;
    *border = *depth = 0;
    return 0;
}

std::unique_ptr<X11Watch> X11Watch::watch(SDL_Window* window) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return nullptr;
    // The window's DestroyNotify reaches the front end among SDL's events.
    SDL_EventState(SDL_SYSWMEVENT, SDL_ENABLE);
    return std::unique_ptr<X11Watch>(new X11Watch(info.info.x11.display, info.info.x11.window));
}

X11Watch::X11Watch(Display* x11Display, Window x11Window) : display(x11Display), window(x11Window) {
    // With an exit handler that returns, Xlib marks the connection broken and does nothing
    // more on it, instead of ending the process.
    XSetIOErrorExitHandler(display, noteLost, this);
    ioHandlerBefore = XSetIOErrorHandler(quietIoError);
    handlerBefore = XSetErrorHandler(passGoneWindowErrors);
}

X11Watch::~X11Watch() {
    XSetErrorHandler(handlerBefore.exchange(nullptr));
    XSetIOErrorHandler(ioHandlerBefore);
    XSetIOErrorExitHandler(display, nullptr, nullptr);
}

void X11Watch::noteLost(Display*, void* watch) {
    static_cast<X11Watch*>(watch)->lost = true;
}

bool X11Watch::stillConnected() {
    if (!lost) XEventsQueued(display, QueuedAfterReading);
    return !lost;
}

bool X11Watch::destroys(const SDL_SysWMmsg& message) const {
    if (message.subsystem != SDL_SYSWM_X11) return false;
    const XEvent& event = message.msg.x11.event;
    return event.type == DestroyNotify && event.xdestroywindow.window == window;
}
