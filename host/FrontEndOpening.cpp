/*
 * Opens a window for Window and the terminal for other kinds, so openFrontEnd handles Headless
 * before calling.
 */
#include "host/FrontEndChoice.h"
#include "host/frontend/TerminalFrontEnd.h"
#include "host/frontend/WindowFrontEnd.h"

std::unique_ptr<FrontEnd> openShowingFrontEnd(FrontEndKind kind, std::string& error) {
    if (kind == FrontEndKind::Window) return WindowFrontEnd::open(error);
    return TerminalFrontEnd::open(error);
}
