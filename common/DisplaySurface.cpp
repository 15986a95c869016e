#include "common/DisplaySurface.h"

#include "common/LineRuns.h"
#include "common/LineWalk.h"
#include "common/ModuleError.h"
#include "common/Rounding.h"
#include "platform/video/PlaneBits.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace {

// A line's two ends along one axis, the lower first, without a branch on which is which: for
// the pen's bar and arm the sample decides, and a random sample mispredicts a branch half the
// time. Ends are 16-bit, so that the difference fits.
struct Ends {
    int low, high;
};
Ends inOrder(int a, int b) {
    const int difference = b - a;
    const int below = difference & (difference >> 31); // the difference when b < a, else 0
    return {a + below, b - below};
}

} // namespace

void DisplaySurface::noteScreenState() {
    noted = {video.mode().number, video.columns(), video.rows()};
}

void DisplaySurface::restoreScreenState() {
    if (video.mode().number != noted.mode || video.columns() != noted.columns ||
        video.rows() != noted.rows) {
        video.setMode(noted.mode);
        if (video.rows() != noted.rows) video.loadGraphicsFont8x8();
    }
    if (video.hasPaletteRegisters()) video.loadDefaultPalette();
}

void DisplaySurface::selectMode(int mode) {
    if (mode == video.mode().number) return;
    if (mode < 0 || mode > 0xFF || !video.setMode(uint8_t(mode))) illegalFunctionCall();
}

void DisplaySurface::clearScreen() {
    if (video.mode().graphics)
        video.clearScreen();
    else
        video.clearTextWindow();
}

uint8_t DisplaySurface::attributeOf(int colour) const {
    const int attributes = video.mode().attributes;
    if (attributes == 2) return (colour & 0xFF) != 0 ? 1 : 0;
    return uint8_t(colour & (attributes - 1));
}

void DisplaySurface::requireGraphics() const {
    if (!video.mode().graphics) illegalFunctionCall();
}

void DisplaySurface::plot(int x, int y, uint8_t attribute) {
    const VideoMode& mode = video.mode();
    if (x < 0 || x >= mode.width || y < 0 || y >= mode.height) return;
    memory.setPixel(x, y, attribute);
}

void DisplaySurface::fillAnyBox(float x1, float y1, float x2, float y2, int colour) {
    requireGraphics();
    const auto [left, top, right, bottom] = toInt16s(x1, y1, x2, y2);
    const VideoMode& mode = video.mode();
    const auto clampX = [&](int x) { return std::clamp(x, 0, mode.width - 1); };
    const auto clampY = [&](int y) { return std::clamp(y, 0, mode.height - 1); };
    memory.fillRect({clampX(std::min(left, right)), clampY(std::min(top, bottom)),
                     clampX(std::max(left, right)), clampY(std::max(top, bottom))},
                    attributeOf(colour));
}

void DisplaySurface::drawAnyLine(float x1, float y1, float x2, float y2, int colour) {
    const VideoMode& mode = video.mode();
    if (!mode.graphics) illegalFunctionCall();
    const auto [ax, ay, bx, by] = toInt16s(x1, y1, x2, y2);
    const uint8_t attribute = attributeOf(colour);
    if (ax != bx) return drawSlopedLine(ax, ay, bx, by, attribute);
    // Vertical, as the pen's columns are: one fill of the column's rows on the screen, straight
    // into the band where it is kept.
    const auto [top, bottom] = inOrder(ay, by);
    if (memory.fillKeptColumn(ax, top, bottom, attribute)) return;
    if (ax < 0 || ax >= mode.width) return;
    const int onTop = std::max(top, 0), onBottom = std::min(bottom, mode.height - 1);
    if (onTop <= onBottom) memory.fillColumn(ax, onTop, onBottom, attribute);
}

// Out of the vertical lines' way, so that they need none of its registers.
[[gnu::noinline]] void DisplaySurface::drawSlopedLine(int ax, int ay, int bx, int by,
                                                      uint8_t attribute) {
    if (bx < ax) {
        std::swap(ax, bx);
        std::swap(ay, by);
    }
    // The pen arm's next erase or draw, among the lines held: held with them.
    if (heldLines.addToHeld(ax, ay, bx, by, attribute != 0)) return;
    const int dx = bx - ax;
    const auto [topY, bottomY] = inOrder(ay, by);
    const int dy = bottomY - topY;
    const int yStep = by > ay ? 1 : -1;
    const VideoMode& mode = video.mode();
    if (mode.bitsPerPixel == 1 && dx >= dy && video.shortcuts().replayLines &&
        LineRuns::keeps(ax & 63, dx, dy) && ax >= 0 && bx < mode.width && topY >= 0 &&
        bottomY < mode.height) {
        // A wide line wholly on the screen, drawn before most likely (the pen arm has 65 tips):
        // held back where it can be, as the arm is between advances, or the masks of its rows
        // again.
        if (heldLines.add(ax, ay, bx, by, attribute != 0)) return;
        const PlaneWriter plane = memory.write({ax, topY, bx, bottomY});
        const ptrdiff_t rowStep = ptrdiff_t(plane.rowWords()) * yStep;
        const LineRuns::RowMasks* masks = lineRuns.masksOf(ax & 63, dx, dy);
        if (attribute != 0)
            replayLine<true>(plane.at(ax, ay), rowStep, masks, dy);
        else
            replayLine<false>(plane.at(ax, ay), rowStep, masks, dy);
        return;
    }
    const bool xMajor = dx >= dy;
    const int major = xMajor ? dx : dy;
    const int minor = xMajor ? dy : dx;
    if (mode.bitsPerPixel == 1)
        return drawLineBits(ax, ay, xMajor, major, minor, yStep, attribute != 0);
    LineWalk walk(major, minor);
    int x = ax, y = ay;
    plot(x, y, attribute);
    for (int step = 0; step < major; ++step) {
        if (walk.step()) xMajor ? (y += yStep) : (x += 1);
        xMajor ? (x += 1) : (y += yStep);
        plot(x, y, attribute);
    }
}

// The same walk on a 1-bit plane, with the pixel's word and bit kept as it goes.
void DisplaySurface::drawLineBits(int x, int y, bool xMajor, int major, int minor, int yStep,
                                  bool set) {
    const int width = video.mode().width, height = video.mode().height;
    const int lastY = y + (xMajor ? minor : major) * yStep;
    const int lastX = x + (xMajor ? major : minor);
    const auto [topY, bottomY] = inOrder(y, lastY);
    const PlaneWriter plane = memory.write({x, topY, lastX, bottomY});
    LineWalk walk(major, minor);
    if (xMajor && x >= 0 && lastX < width && topY >= 0 && bottomY < height) {
        PlaneWords word = plane.at(x, y);
        const ptrdiff_t rowStep = ptrdiff_t(plane.rowWords()) * yStep;
        // A wide line wholly on the screen, as the pen arm is: the pixels of a run along one
        // row and word gather in a register and reach memory in one write, not one each.
        uint64_t mask = uint64_t{1} << (63 - (x & 63)), run = 0;
        const auto flush = [&] { word.apply(set, run); };
        for (int step = 0;; ++step) {
            run |= mask;
            if (step == major) break;
            const bool minorMoves = walk.step();
            mask >>= 1;
            if (mask == 0 || minorMoves) {
                flush();
                run = 0;
                if (mask == 0) {
                    mask = uint64_t{1} << 63;
                    word += 1;
                }
                if (minorMoves) word += rowStep;
            }
        }
        flush();
        return;
    }
    const auto put = [&](int px, int py) {
        if (unsigned(px) >= unsigned(width) || unsigned(py) >= unsigned(height)) return;
        plane.at(px, py).apply(set, uint64_t{1} << (63 - (px & 63)));
    };
    put(x, y);
    for (int step = 0; step < major; ++step) {
        const bool minorMoves = walk.step();
        if (xMajor) {
            ++x;
            y += minorMoves ? yStep : 0;
        } else {
            y += yStep;
            x += minorMoves ? 1 : 0;
        }
        put(x, y);
    }
}

void DisplaySurface::drawCircle(float centreX, float centreY, float radius, int colour,
                                float aspect) {
    requireGraphics();
    const int cx = toInt16(centreX), cy = toInt16(centreY);
    if (radius < 0.0f) illegalFunctionCall();
    const int r = toInt16(radius);
    if (!(aspect > 0.0f) || !std::isfinite(aspect)) illegalFunctionCall();
    // Aspect below 1 flattens the vertical radius, above 1 the horizontal one.
    const float scaleX = aspect > 1.0f ? 1.0f / aspect : 1.0f;
    const float scaleY = aspect < 1.0f ? aspect : 1.0f;
    const uint8_t attribute = attributeOf(colour);
    const auto plotEight = [&](int px, int py) {
        const int sx = int(std::nearbyint(float(px) * scaleX)),
                  sy = int(std::nearbyint(float(py) * scaleY));
        const int tx = int(std::nearbyint(float(py) * scaleX)),
                  ty = int(std::nearbyint(float(px) * scaleY));
        plot(cx + sx, cy + sy, attribute);
        plot(cx - sx, cy + sy, attribute);
        plot(cx + sx, cy - sy, attribute);
        plot(cx - sx, cy - sy, attribute);
        plot(cx + tx, cy + ty, attribute);
        plot(cx - tx, cy + ty, attribute);
        plot(cx + tx, cy - ty, attribute);
        plot(cx - tx, cy - ty, attribute);
    };
    int x = 0, y = r, d = 1 - r;
    for (;;) {
        plotEight(x, y);
        if (x >= y) break;
        if (d >= 0) {
            d += 2 - 2 * y;
            --y;
        }
        d += 2 * x + 3;
        ++x;
    }
}

void DisplaySurface::setCursor(int row, int column) {
    if (row < 1 || row > video.rows() || column < 1 || column > video.columns())
        illegalFunctionCall();
    video.setCursor(row - 1, column - 1);
}

void DisplaySurface::printLine(std::string_view text) {
    for (const char character : text)
        video.teletype(uint8_t(character));
    video.teletype('\r');
    video.teletype('\n');
}

void DisplaySurface::setPalette(int32_t attribute, int32_t colour) {
    if (!video.hasPaletteRegisters()) illegalFunctionCall();
    if (attribute < 0 || attribute >= video.mode().attributes || colour < 0 || colour > 15)
        illegalFunctionCall();
    video.setPaletteRegister(attribute, standardPaletteValue(colour, video.mode().scanLines));
}

void DisplaySurface::setTextSize(int columns, int rows) {
    const VideoMode& mode = video.mode();
    if (columns != mode.columns) illegalFunctionCall();
    if (rows == mode.rows) {
        video.setMode(mode.number);
    } else if (mode.graphics && mode.height / 8 == rows && mode.height != 200) {
        video.loadGraphicsFont8x8();
    } else {
        illegalFunctionCall();
    }
}
