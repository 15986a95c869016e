// captureRect and pasteRect of the display surface.
#include "app/ModuleError.h"
#include "app/Rounding.h"
#include "display/DisplaySurface.h"
#include "display/PlaneBits.h"

#include <algorithm>
#include <cstring>

namespace {

[[noreturn]] void illegalFunctionCall() {
    throw ModuleError{ErrorCode::IllegalFunctionCall};
}

constexpr size_t headerBytes = 4;

// Rows are padded to whole bytes: 10 pixels at 1 bit take (10 + 7) / 8 = 2 bytes, 3 pixels at 4
// bits take (12 + 7) / 8 = 2. captureRect and pasteRect both size rows here, so they agree on the
// layout.
size_t rowBytesFor(int width, int bitsPerPixel) {
    return (size_t(width) * size_t(bitsPerPixel) + 7) / 8;
}

uint8_t* bytesOf(std::span<uint16_t> buffer) {
    return reinterpret_cast<uint8_t*>(buffer.data());
}
const uint8_t* bytesOf(std::span<const uint16_t> buffer) {
    return reinterpret_cast<const uint8_t*>(buffer.data());
}

// Target bits outside `mask` survive under each action; And gets this by forcing the source to
// ones there. It serves 64-pixel words and single pixel values alike.
uint64_t combine(uint64_t target, uint64_t source, uint64_t mask, PasteAction action) {
    switch (action) {
    case PasteAction::Or: return target | (source & mask);
    case PasteAction::And: return target & (source | ~mask);
    case PasteAction::Complement: return (target & ~mask) | (~source & mask);
    case PasteAction::Replace: return (target & ~mask) | (source & mask);
    case PasteAction::Xor: return target ^ (source & mask);
    }
    return target;
}

// Writes `count` bits (the top ones of `bits`) into a plane row from pixel `first` on.
void writeBits(uint64_t* row, int first, uint64_t bits, int count, PasteAction action) {
    // A run that starts inside a word can spill into the next. For first = 70 and count = 64 the
    // shift is 6: word 1 takes the top 58 bits, word 2 the last 6.
    const int shift = first % 64;
    const uint64_t mask = topBits(count);
    uint64_t* word = row + first / 64;
    word[0] = combine(word[0], bits >> shift, mask >> shift, action);
    // With shift 0 the run fits one word, and shifting by 64 - 0 = 64 would be undefined.
    if (shift != 0 && shift + count > 64)
        word[1] = combine(word[1], bits << (64 - shift), mask << (64 - shift), action);
}

} // namespace

void DisplaySurface::captureRect(float x1, float y1, float x2, float y2,
                                 std::span<uint16_t> buffer) {
    requireGraphics();
    // The corners may come in either order and both belong to the rectangle: x from 10 to 3 gives
    // left 3 and width 8.
    const int ax = toInt16(x1), ay = toInt16(y1), bx = toInt16(x2), by = toInt16(y2);
    const int left = std::min(ax, bx), top = std::min(ay, by);
    const int width = std::max(ax, bx) - left + 1, height = std::max(ay, by) - top + 1;
    const VideoMode& mode = video.mode();
    const size_t rowBytes = rowBytesFor(width, mode.bitsPerPixel);
    // Tested before the header is written, so a refused call leaves the buffer as it was. Width
    // and height are at least 1 here, so passing also means the two header words fit.
    if (headerBytes + rowBytes * size_t(height) > buffer.size_bytes()) illegalFunctionCall();

    buffer[0] = uint16_t(width);
    buffer[1] = uint16_t(height);
    uint8_t* out = bytesOf(buffer) + headerBytes;
    const bool onScreen =
        left >= 0 && top >= 0 && left + width <= mode.width && top + height <= mode.height;
    // This path reads plane words without testing single pixels, so the whole rectangle has to lie
    // on the screen.
    if (mode.bitsPerPixel == 1 && onScreen) {
        for (int y = top; y < top + height; ++y, out += rowBytes) {
            const uint64_t* row = video.planeRow(y);
            for (int done = 0; done < width; done += 64) {
                const int bits = std::min(64, width - done);
                // A width of 100 goes out as 64 bits in 8 bytes, then 36 bits in 5, together the
                // 13 of rowBytes. The mask keeps neighbouring pixels out of the padding bits.
                storeBytes(out + done / 8, readBits(row, left + done) & topBits(bits),
                           (bits + 7) / 8);
            }
        }
        return;
    }
    // Any depth, and pixels off the screen read as attribute 0.
    const int bpp = mode.bitsPerPixel;
    // The loop below ORs pixels in and skips those off the screen; both count on zeroed bytes.
    std::memset(out, 0, rowBytes * size_t(height));
    for (int y = 0; y < height; ++y, out += rowBytes)
        for (int x = 0; x < width; ++x) {
            const int px = left + x, py = top + y;
            if (px < 0 || py < 0 || px >= mode.width || py >= mode.height) continue;
            const int bit = x * bpp;
            // The leftmost pixel sits in a byte's top bits: at 2 bits a pixel, x = 1 has bit = 2
            // and is shifted left by 4.
            out[bit / 8] |= uint8_t(video.pixel(px, py) << (8 - bpp - bit % 8));
        }
}

void DisplaySurface::pasteRect(float left, float top, std::span<const uint16_t> buffer,
                               int action) {
    requireGraphics();
    const int x0 = toInt16(left), y0 = toInt16(top);
    // The size is tested before the header words are read, and the action before it is cast to
    // PasteAction.
    if (action < 0 || action > 4 || buffer.size() < 2) illegalFunctionCall();
    const int width = buffer[0], height = buffer[1];
    const VideoMode& mode = video.mode();
    // The header holds pixels, not depth, so the data is read at the depth of the mode now
    // selected.
    const size_t rowBytes = rowBytesFor(width, mode.bitsPerPixel);
    if (width == 0 || height == 0 || headerBytes + rowBytes * size_t(height) > buffer.size_bytes())
        illegalFunctionCall();
    // A paste is not clipped as a capture is: a block that crosses an edge is refused before a
    // pixel changes.
    if (x0 < 0 || y0 < 0 || x0 + width > mode.width || y0 + height > mode.height)
        illegalFunctionCall();

    const auto op = static_cast<PasteAction>(action);
    const uint8_t* in = bytesOf(buffer) + headerBytes;
    if (mode.bitsPerPixel == 1) {
        for (int y = y0; y < y0 + height; ++y, in += rowBytes) {
            uint64_t* row = video.planeRow(y);
            for (int done = 0; done < width; done += 64) {
                const int bits = std::min(64, width - done);
                writeBits(row, x0 + done, loadBytes(in + done / 8, (bits + 7) / 8), bits, op);
            }
        }
        return;
    }
    const int bpp = mode.bitsPerPixel;
    const uint64_t pixelMask = (uint64_t{1} << bpp) - 1;
    for (int y = 0; y < height; ++y, in += rowBytes)
        for (int x = 0; x < width; ++x) {
            const int bit = x * bpp;
            const uint64_t source = (in[bit / 8] >> (8 - bpp - bit % 8)) & pixelMask;
            const uint64_t target = video.pixel(x0 + x, y0 + y);
            const auto result = combine(target, source, pixelMask, op) & pixelMask;
            video.setPixel(x0 + x, y0 + y, uint8_t(result));
        }
}
