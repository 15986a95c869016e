#pragma once

#include <memory>

struct SDL_Window;
struct SDL_SysWMmsg;
struct _XDisplay;

// What the X server can do to a window behind SDL's back. When the connection breaks (the server
// ended, an SSH forward dropped, the client killed), Xlib ends the process at once; when another
// client destroys the window, the requests SDL still makes on it fail and Xlib's error handler
// ends the process. Watched, both are only noted: Xlib does nothing more on a broken
// connection, and errors for a window or drawable that is gone are let pass, so that the front
// end can end the run as a closed window does, its files whole. (A break in the middle of a
// frame of software GL is made harmless too: see XGetGeometry in the source.)
class X11Watch {
public:
    // Watches the display `window` is on; nothing where it is not on X.
    static std::unique_ptr<X11Watch> watch(SDL_Window* window);

    ~X11Watch();
    X11Watch(const X11Watch&) = delete;
    X11Watch& operator=(const X11Watch&) = delete;

    // The connection broke: nothing is drawn or asked on it any more.
    bool connectionLost() const { return lost; }
    // Reads what the server sent, without waiting, so that a connection that broke is found
    // broken here rather than inside drawing; true while it holds.
    bool stillConnected();
    // Whether this X event, as SDL passes it on, says that the watched window was destroyed.
    bool destroys(const SDL_SysWMmsg& message) const;

private:
    X11Watch(_XDisplay* display, unsigned long window);
    static void noteLost(_XDisplay* display, void* watch);

    _XDisplay* display;
    unsigned long window;
    bool lost = false;
    int (*ioHandlerBefore)(_XDisplay*) = nullptr;
};
