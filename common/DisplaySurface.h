#pragma once

#include "common/CaptureBuffer.h"
#include "common/HeldLines.h"
#include "common/LineRuns.h"
#include "common/Rounding.h"
#include "platform/video/VideoAdapter.h"

#include <array>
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
        // The last capture's corners into the same buffer in the same mode, as the paper's band
        // at every advance, passed every check then: held again at once where it can be.
        if (lastCapture.repeatedBy({x1, y1, x2, y2}, buffer.stored, memory.layoutCount())) {
            buffer.stored[0] = uint16_t(lastCapture.area.right - lastCapture.area.left + 1);
            buffer.stored[1] = uint16_t(lastCapture.area.bottom - lastCapture.area.top + 1);
            if (memory.holdCopy(buffer.rows, lastCapture.area)) return;
        }
        capture(x1, y1, x2, y2, buffer.stored, &buffer.rows);
    }
    template <size_t Words>
    void pasteRect(float left, float top, const CaptureBuffer<Words>& buffer, PasteAction action) {
        // The same for the last paste that moved the copied pixels, from a buffer of the same
        // size: a move again where it can be.
        if (action == PasteAction::Replace &&
            lastMove.repeatedBy({left, top, float(buffer.stored[0]), float(buffer.stored[1])},
                                buffer.stored, memory.layoutCount()) &&
            memory.moveCopiedPixels(buffer.rows, lastMove.area.left, lastMove.area.top))
            return;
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
    // A capture or a paste with a CaptureBuffer that passed every check, with the area on the
    // screen its numbers gave: the same numbers and buffer under the same layout pass them again.
    // A NaN never repeats (it fails its checks anyway).
    struct CheckedCopy {
        std::array<float, 4> numbers{};
        const uint16_t* buffer = nullptr;
        size_t words = 0;
        uint64_t layout = 0;
        PixelArea area;
        bool checked = false;

        bool repeatedBy(const std::array<float, 4>& given, std::span<const uint16_t> into,
                        uint64_t layoutNow) const {
            return checked && given[0] == numbers[0] && given[1] == numbers[1] &&
                   given[2] == numbers[2] && given[3] == numbers[3] && into.data() == buffer &&
                   into.size() == words && layoutNow == layout;
        }
        void note(const std::array<float, 4>& given, std::span<const uint16_t> into,
                  uint64_t layoutNow, const PixelArea& onScreen) {
            *this = {given, into.data(), into.size(), layoutNow, onScreen, true};
        }
    };

    // Every check, out of line: a repeat of the band's capture and paste goes without them.
    [[gnu::noinline]] void capture(float x1, float y1, float x2, float y2,
                                   std::span<uint16_t> buffer, CopyTarget* rows);
    [[gnu::noinline]] void paste(float left, float top, std::span<const uint16_t> buffer,
                                 const CopyTarget* rows, PasteAction action);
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
    CheckedCopy lastCapture, lastMove;
    LineRuns lineRuns;
    HeldLines heldLines{memory, lineRuns};
};
