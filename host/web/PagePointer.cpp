#include "host/web/PagePointer.h"

#include <algorithm>
#include <cmath>

namespace {

// What a browser reports for one notch of a mouse wheel: 100 pixels in Chromium on most systems
// (about 50 in some), 3 lines in Firefox; a page is a whole view, eight notches of the viewer.
constexpr double pixelsPerNotch = 100, linesPerNotch = 3, notchesPerPage = 8;
// A single report of this much is a wheel's notch, not a touchpad's glide: at least one.
constexpr double oneNotchAtLeast = 0.4;
// More than a hundred notches in one report is no wheel's; the viewer moves at most that.
constexpr double mostNotches = 100;

} // namespace

int PagePointer::wheelNotches(double deltaY, int deltaMode) {
    const double perNotch = deltaMode == 0   ? pixelsPerNotch
                            : deltaMode == 1 ? linesPerNotch
                            : deltaMode == 2 ? 1 / notchesPerPage
                                             : 0;
    if (perNotch == 0 || !std::isfinite(deltaY)) return 0;
    // Turned towards the user the page would scroll down: the viewer's wheel counts the other way.
    const double turned = std::clamp(-deltaY / perNotch, -mostNotches, mostNotches);
    // A turn the other way starts afresh, rather than first paying back what was kept.
    if (turned * wheelRest < 0) wheelRest = 0;
    double total = wheelRest + turned;
    if (std::abs(total) < 1 && std::abs(turned) >= oneNotchAtLeast) total = turned < 0 ? -1 : 1;
    const double whole = std::trunc(total);
    // What a notch leaves over is dropped: a wheel that reports 120 a notch moves one each time.
    wheelRest = whole != 0 ? 0 : total;
    return int(whole);
}

int PagePointer::dragPixels(double cssPixels, double shownWidth, int frameWidth) {
    if (!std::isfinite(cssPixels) || !(shownWidth > 0) || frameWidth <= 0) return 0;
    const double moved =
        std::clamp(cssPixels * frameWidth / shownWidth, -4.0 * frameWidth, 4.0 * frameWidth);
    const double total = dragRest + moved;
    const double whole = std::trunc(total);
    dragRest = total - whole;
    return int(whole);
}
