#pragma once

#include "common/CaptureBuffer.h"
#include "common/HeldLines.h"
#include "common/LineRuns.h"
#include "common/Rounding.h"
#include "platform/video/VideoAdapter.h"

#include <cstdint>
#include <span>
#include <string_view>

// Action codes of pasteRect.
enum class PasteAction : int16_t { Or = 0, And = 1, Complement = 2, Replace = 3, Xor = 4 };

// Everything the module draws goes through here. Coordinates are absolute pixels of the current
// mode; a float coordinate becomes a pixel by rounding to nearest, ties to even, and one outside
// the 16-bit range is an Overflow. Failures throw ModuleError.
class DisplaySurface {
public:
    explicit DisplaySurface(VideoAdapter& adapter)
        : video(adapter), memory(adapter.graphicsMemory()) {}

    void noteScreenState();
    void restoreScreenState();

    void selectMode(int mode);
    void clearScreen();
    void fillBox(float x1, float y1, float x2, float y2, int colour) {
        // A box within the band kept in columns, as the paper's strip and marks at every
        // advance: straight into the store, its corners (constants there) rounded as compiled.
        if (memory.fillKeptBox(roundedOrLowest(x1), roundedOrLowest(y1), roundedOrLowest(x2),
                               roundedOrLowest(y2), keptBandAttribute(colour)))
            return;
        fillAnyBox(x1, y1, x2, y2, colour);
    }
    // Inline wherever it is drawn, so that constant coordinates fold.
    [[gnu::always_inline]] void drawLine(float x1, float y1, float x2, float y2, int colour) {
        // A column of the band kept in columns, as the pen draws two at every sample: each end
        // rounded once and written straight into the store. Any other line, or a failure, takes
        // the whole path.
        if (x1 == x2 && memory.fillKeptColumn(roundedOrLowest(x1), roundedOrLowest(y1),
                                              roundedOrLowest(y2), keptBandAttribute(colour)))
            return;
        // The pen arm's erase and draw at an advance, among the lines held: held with them, its
        // pivot and tip column (constants there) rounded as compiled.
        if (x1 != x2 && addToHeldLines(roundedOrLowest(x1), roundedOrLowest(y1),
                                       roundedOrLowest(x2), roundedOrLowest(y2), colour))
            return;
        drawAnyLine(x1, y1, x2, y2, colour);
    }
    void drawCircle(float centreX, float centreY, float radius, int colour, float aspect = 1.0f);
    // Into `buffer` in the capture format (common/CaptureFormat.h).
    void captureRect(float x1, float y1, float x2, float y2, std::span<uint16_t> buffer) {
        capture(x1, y1, x2, y2, buffer, nullptr);
    }
    void pasteRect(float left, float top, std::span<const uint16_t> buffer, PasteAction action) {
        paste(left, top, buffer, nullptr, action);
    }
    // The same into a CaptureBuffer, whose rows the adapter may hold until the buffer is read:
    // a paste of them with the replacing action, right after, may then be a move of the pixels
    // inside the adapter.
    template <size_t Words>
    void captureRect(float x1, float y1, float x2, float y2, CaptureBuffer<Words>& buffer) {
        capture(x1, y1, x2, y2, buffer.stored, &buffer.rows);
    }
    template <size_t Words>
    void pasteRect(float left, float top, const CaptureBuffer<Words>& buffer, PasteAction action) {
        paste(left, top, buffer.stored, &buffer.rows, action);
    }
    void setCursor(int row, int column);
    void printLine(std::string_view text);
    void setPalette(int32_t attribute, int32_t colour);
    void setTextSize(int columns, int rows);

    // Cursor as the module counts it, from 1.
    int cursorRow() const { return video.cursorRow() + 1; }
    int cursorColumn() const { return video.cursorColumn() + 1; }

private:
    struct ScreenState {
        uint8_t mode = 0;
        int columns = 0;
        int rows = 0;
    };

    void capture(float x1, float y1, float x2, float y2, std::span<uint16_t> buffer,
                 CopyTarget* rows);
    void paste(float left, float top, std::span<const uint16_t> buffer, const CopyTarget* rows,
               PasteAction action);
    uint8_t attributeOf(int colour) const;
    // attributeOf in the modes that keep a band in columns: those of one bit a pixel.
    static uint8_t keptBandAttribute(int colour) { return (colour & 0xFF) != 0 ? 1 : 0; }
    void drawAnyLine(float x1, float y1, float x2, float y2, int colour);
    // Lines are held only in a 1-bit mode, as the kept band is.
    bool addToHeldLines(int ax, int ay, int bx, int by, int colour) {
        return ax < bx ? heldLines.addToHeld(ax, ay, bx, by, keptBandAttribute(colour) != 0)
                       : heldLines.addToHeld(bx, by, ax, ay, keptBandAttribute(colour) != 0);
    }
    void fillAnyBox(float x1, float y1, float x2, float y2, int colour);
    void requireGraphics() const;
    void plot(int x, int y, uint8_t attribute);
    void drawSlopedLine(int ax, int ay, int bx, int by, uint8_t attribute);
    void drawLineBits(int x, int y, bool xMajor, int major, int minor, int yStep, bool set);

    VideoAdapter& video;
    GraphicsMemory& memory;
    ScreenState noted;
    LineRuns lineRuns;
    HeldLines heldLines{memory, lineRuns};
};
