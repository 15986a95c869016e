// captureRect and pasteRect of the display surface.
#include "common/CaptureFormat.h"
#include "common/DisplaySurface.h"
#include "common/ModuleError.h"
#include "common/Rounding.h"
#include "platform/video/PlaneBits.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace {

uint8_t* bytesOf(std::span<uint16_t> buffer) {
    return reinterpret_cast<uint8_t*>(buffer.data());
}
const uint8_t* bytesOf(std::span<const uint16_t> buffer) {
    return reinterpret_cast<const uint8_t*>(buffer.data());
}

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

// Writes `count` bits (the top ones of `bits`) into the plane from the pixel `shift` bits into
// `word` on.
void writeBits(PlaneWords word, int shift, uint64_t bits, int count, PasteAction action) {
    const uint64_t mask = topBits(count);
    word[0] = combine(word[0], bits >> shift, mask >> shift, action);
    if (shift != 0 && shift + count > 64)
        word[1] = combine(word[1], bits << (64 - shift), mask << (64 - shift), action);
}

// Whether row `r` of `height` may have a whole word stored or loaded at its tail, past its own
// bytes: only where the image's later rows still cover those 8 bytes. Rows under 8 bytes long
// would otherwise reach past the image, and past the buffer when the image fills it.
inline bool tailWordFits(int r, int height, size_t rowBytes, int words) {
    return size_t(height - r) * rowBytes >= size_t(8 * words + 8);
}

#if defined(__x86_64__)
// The whole words of a row, the hot part of the chart's capture and paste, four a step with
// AVX2 where the processor has it: shifted across and byte-swapped into capture order.
__attribute__((target("avx2"))) inline void captureWordsAvx2(const uint64_t* source, int shift,
                                                             int words, uint8_t* out) {
    const __m256i toBytes = _mm256_setr_epi8(7, 6, 5, 4, 3, 2, 1, 0, 15, 14, 13, 12, 11, 10, 9, 8,
                                             7, 6, 5, 4, 3, 2, 1, 0, 15, 14, 13, 12, 11, 10, 9, 8);
    const __m128i up = _mm_cvtsi32_si128(shift), down = _mm_cvtsi32_si128(64 - shift);
    int i = 0;
    for (; i + 4 <= words; i += 4) {
        const __m256i a = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(source + i));
        const __m256i b = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(source + i + 1));
        const __m256i v = _mm256_or_si256(_mm256_sll_epi64(a, up), _mm256_srl_epi64(b, down));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + 8 * i),
                            _mm256_shuffle_epi8(v, toBytes));
    }
    for (; i < words; ++i)
        storeBytes8(out + 8 * i, readBits(source, shift + 64 * i));
}

__attribute__((target("avx2"))) inline void replaceWordsAvx2(std::span<uint64_t> target,
                                                             const uint8_t* in) {
    const int words = int(target.size());
    const __m256i toWords = _mm256_setr_epi8(7, 6, 5, 4, 3, 2, 1, 0, 15, 14, 13, 12, 11, 10, 9, 8,
                                             7, 6, 5, 4, 3, 2, 1, 0, 15, 14, 13, 12, 11, 10, 9, 8);
    int i = 0;
    for (; i + 4 <= words; i += 4) {
        const __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(in + 8 * i));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(target.data() + i),
                            _mm256_shuffle_epi8(v, toWords));
    }
    for (; i < words; ++i)
        target[i] = loadBytes8(in + 8 * i);
}

// Whole bands in one call, so that the row loop and its helpers are compiled for AVX2 too.
__attribute__((target("avx2"))) void captureBandAvx2(const PlaneReader& plane, int top, int height,
                                                     int left, int width, size_t rowBytes,
                                                     uint8_t* out) {
    const int words = width / 64, rest = width % 64;
    for (int r = 0; r < height; ++r, out += rowBytes) {
        const uint64_t* row = plane.row(top + r);
        captureWordsAvx2(row + left / 64, left % 64, words, out);
        if (rest == 0) continue;
        const uint64_t bits = readBits(row, left + 64 * words) & topBits(rest);
        if (tailWordFits(r, height, rowBytes, words))
            storeBytes8(out + 8 * words, bits); // the next rows' bytes come there later
        else
            storeBytes(out + 8 * words, bits, (rest + 7) / 8);
    }
}

__attribute__((target("avx2"))) void replaceBandAvx2(const PlaneWriter& plane, int top, int height,
                                                     int left, int width, size_t rowBytes,
                                                     const uint8_t* in) {
    const int words = width / 64, rest = width % 64;
    const uint64_t mask = topBits(rest == 0 ? 64 : rest);
    for (int r = 0; r < height; ++r, in += rowBytes) {
        const PlaneWords target = plane.at(left, top + r);
        replaceWordsAvx2(target.run(words), in);
        if (rest == 0) continue;
        const uint8_t* tail = in + 8 * words;
        const uint64_t bits = tailWordFits(r, height, rowBytes, words)
                                  ? loadBytes8(tail)
                                  : loadBytes(tail, (rest + 7) / 8);
        target[words] = (target[words] & ~mask) | (bits & mask);
    }
}

// CHARTREC_NO_AVX2 in the environment keeps to the portable loops, so that they are tested on
// processors that have AVX2 too.
const bool haveAvx2 = __builtin_cpu_supports("avx2") && std::getenv("CHARTREC_NO_AVX2") == nullptr;
#endif

void captureWords(const uint64_t* source, int shift, int words, uint8_t* out) {
    for (int i = 0; i < words; ++i)
        storeBytes8(out + 8 * i, readBits(source, shift + 64 * i));
}

void replaceWords(PlaneWords target, const uint8_t* in, int words) {
    for (int i = 0; i < words; ++i)
        target[i] = loadBytes8(in + 8 * i);
}

// One row of the chart band into capture-format bytes: whole words, then the rest. With
// `roomAfter` the 8 bytes from the rest on may be written (later rows come there), which lets
// the rest go as one word; otherwise nothing past the image is touched.
void captureRow(const uint64_t* row, int left, int width, uint8_t* out, bool roomAfter) {
    const int words = width / 64;
    captureWords(row + left / 64, left % 64, words, out);
    if (const int rest = width % 64) {
        const uint64_t bits = readBits(row, left + 64 * words) & topBits(rest);
        if (roomAfter)
            storeBytes8(out + 8 * words, bits);
        else
            storeBytes(out + 8 * words, bits, (rest + 7) / 8);
    }
}

// One row of a paste, from the word that holds its first pixel, `shift` bits into it, on. With
// `roomAfter` the 8 bytes from the rest on may be read: the image's later rows hold them.
void pasteRow(PlaneWords first, int shift, int width, const uint8_t* in, PasteAction action,
              bool roomAfter) {
    const int words = width / 64;
    if (shift == 0 && action == PasteAction::Replace) {
        replaceWords(first, in, words);
    } else {
        for (int i = 0; i < words; ++i)
            writeBits(first + i, shift, loadBytes8(in + 8 * i), 64, action);
    }
    if (const int rest = width % 64) {
        const uint8_t* tail = in + 8 * words;
        const uint64_t bits = roomAfter ? loadBytes8(tail) : loadBytes(tail, (rest + 7) / 8);
        writeBits(first + words, shift, bits, rest, action);
    }
}

} // namespace

void DisplaySurface::capture(float x1, float y1, float x2, float y2, std::span<uint16_t> buffer,
                             CopyTarget* rows) {
    requireGraphics();
    const auto [ax, ay, bx, by] = toInt16s(x1, y1, x2, y2);
    const int left = std::min(ax, bx), top = std::min(ay, by);
    const int width = std::max(ax, bx) - left + 1, height = std::max(ay, by) - top + 1;
    const VideoMode& mode = video.mode();
    const size_t rowBytes = captureRowBytes(width, mode.bitsPerPixel);
    if (captureHeaderBytes + rowBytes * size_t(height) > buffer.size_bytes()) illegalFunctionCall();

    buffer[0] = uint16_t(width);
    buffer[1] = uint16_t(height);
    uint8_t* out = bytesOf(buffer) + captureHeaderBytes;
    const bool onScreen =
        left >= 0 && top >= 0 && left + width <= mode.width && top + height <= mode.height;
    if (mode.bitsPerPixel == 1 && onScreen) {
        const PixelArea area{left, top, left + width - 1, top + height - 1};
        if (rows != nullptr) lastCapture.note({x1, y1, x2, y2}, buffer, memory.layoutCount(), area);
        if (rows != nullptr && memory.holdCopy(*rows, area)) return;
        const PlaneReader plane = memory.read(area);
#if defined(__x86_64__)
        if (haveAvx2)
            captureBandAvx2(plane, top, height, left, width, rowBytes, out);
        else
#endif
            for (int y = top; y < top + height; ++y, out += rowBytes)
                captureRow(plane.row(y), left, width, out,
                           tailWordFits(y - top, height, rowBytes, width / 64));
        if (rows != nullptr) memory.noteCopy(*rows, area);
        return;
    }
    if (rows != nullptr) rows->settle(); // a held capture may reach past this one
    // Any depth, and pixels off the screen read as attribute 0.
    const int bpp = mode.bitsPerPixel;
    std::memset(out, 0, rowBytes * size_t(height));
    for (int y = 0; y < height; ++y, out += rowBytes)
        for (int x = 0; x < width; ++x) {
            const int px = left + x, py = top + y;
            if (px < 0 || py < 0 || px >= mode.width || py >= mode.height) continue;
            const int bit = x * bpp;
            out[bit / 8] |= uint8_t(memory.pixel(px, py) << (8 - bpp - bit % 8));
        }
}

void DisplaySurface::paste(float left, float top, std::span<const uint16_t> buffer,
                           const CopyTarget* rows, PasteAction op) {
    requireGraphics();
    const auto corner = toInt16s(left, top, 0, 0);
    const int x0 = corner[0], y0 = corner[1];
    const auto code = static_cast<int16_t>(op);
    if (code < 0 || code > 4 || buffer.size() < 2) illegalFunctionCall();
    const int width = buffer[0], height = buffer[1];
    const VideoMode& mode = video.mode();
    const size_t rowBytes = captureRowBytes(width, mode.bitsPerPixel);
    if (width == 0 || height == 0 ||
        captureHeaderBytes + rowBytes * size_t(height) > buffer.size_bytes())
        illegalFunctionCall();
    if (x0 < 0 || y0 < 0 || x0 + width > mode.width || y0 + height > mode.height)
        illegalFunctionCall();

    if (rows != nullptr) {
        if (op == PasteAction::Replace)
            lastMove.note({left, top, float(width), float(height)}, buffer, memory.layoutCount(),
                          {x0, y0, x0 + width - 1, y0 + height - 1});
        if (op == PasteAction::Replace && memory.moveCopiedPixels(*rows, x0, y0)) return;
        rows->settle();
    }
    const uint8_t* in = bytesOf(buffer) + captureHeaderBytes;
    if (mode.bitsPerPixel == 1) {
        const PlaneWriter plane = memory.write({x0, y0, x0 + width - 1, y0 + height - 1});
#if defined(__x86_64__)
        if (haveAvx2 && x0 % 64 == 0 && op == PasteAction::Replace)
            return replaceBandAvx2(plane, y0, height, x0, width, rowBytes, in);
#endif
        for (int y = y0; y < y0 + height; ++y, in += rowBytes)
            pasteRow(plane.at(x0, y), x0 % 64, width, in, op,
                     tailWordFits(y - y0, height, rowBytes, width / 64));
        return;
    }
    const int bpp = mode.bitsPerPixel;
    const uint64_t pixelMask = (uint64_t{1} << bpp) - 1;
    for (int y = 0; y < height; ++y, in += rowBytes)
        for (int x = 0; x < width; ++x) {
            const int bit = x * bpp;
            const uint64_t source = (in[bit / 8] >> (8 - bpp - bit % 8)) & pixelMask;
            const uint64_t target = memory.pixel(x0 + x, y0 + y);
            const auto result = combine(target, source, pixelMask, op) & pixelMask;
            memory.setPixel(x0 + x, y0 + y, uint8_t(result));
        }
}
