#pragma once

#include "platform/video/PixelArea.h"

#include <algorithm>
#include <cassert>
#include <cstddef>
#include <cstdint>
#include <span>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

// The views graphics memory hands out at its two doors: the rows of an area to read, settled, and
// the words of an area to write. The plane is rows of packed 64-bit words, the leftmost pixel in
// the most significant bits, and every row is followed by at least two readable words (the next
// row's, or guard words after the last row), so that a bit walk may load a word past a row's end.
// A view is for the operation at hand: whatever else graphics memory does meanwhile may leave it
// stale.

// Two neighbouring words, side by side as in the plane, for one store of both.
struct alignas(16) WordPair {
    uint64_t first = 0, second = 0;
};

// The rows of an area, read-only. Only the area's pixels are sure to be settled.
class PlaneReader {
public:
    const uint64_t* row(int y) const {
        assert(y >= area.top && y <= area.bottom && "a read outside its area");
        return plane + ptrdiff_t(y) * wordsPerRow;
    }

private:
    friend class GraphicsMemory;
    PlaneReader(const uint64_t* words, int rowWords, const PixelArea& read)
        : plane(words), wordsPerRow(rowWords), area(read) {}

    const uint64_t* plane;
    int wordsPerRow;
    PixelArea area;
};

class PlaneWriter;

// A word of the plane that a write may store at, and the words after it. A debug build checks
// every store: it must fall on a row of the write's area, in a word that holds some of the area's
// pixels, or else change no bit.
class PlaneWords {
public:
    // The word `offset` words on, for reading and writing.
    uint64_t& operator[](ptrdiff_t offset) const {
        checkInside(offset, 1);
        return word[offset];
    }
    // `count` words from here on, for a store of several at once.
    std::span<uint64_t> run(int count) const {
        checkInside(0, count);
        return {word, size_t(count)};
    }
    void apply(bool set, uint64_t mask) const {
        checkStore(0, mask);
        *word = set ? (*word | mask) : (*word & ~mask);
    }
    // Sets (or clears) the bits of `masks.first` in this word and those of `masks.second` in the
    // next one, in one store of both. Where the next word holds none of the area's pixels (a line
    // that stays within one word) its mask must be 0: it may be the next row's first word or a
    // guard word after the last row.
    template <bool set> void applyPair(const WordPair& masks) const {
        checkStore(0, masks.first);
        checkStore(1, masks.second);
#if defined(__SSE2__)
        auto* pixels = reinterpret_cast<__m128i*>(word);
        const __m128i bits = _mm_load_si128(reinterpret_cast<const __m128i*>(&masks));
        const __m128i old = _mm_loadu_si128(pixels);
        _mm_storeu_si128(pixels, set ? _mm_or_si128(old, bits) : _mm_andnot_si128(bits, old));
#else
        word[0] = set ? (word[0] | masks.first) : (word[0] & ~masks.first);
        word[1] = set ? (word[1] | masks.second) : (word[1] & ~masks.second);
#endif
    }

    PlaneWords& operator+=(ptrdiff_t words) {
        word += words;
        return *this;
    }
    PlaneWords operator+(ptrdiff_t words) const {
        PlaneWords moved = *this;
        return moved += words;
    }

private:
    friend class PlaneWriter;
    PlaneWords(uint64_t* at, const PlaneWriter& writer) : word(at), view(&writer) {}
    inline void checkInside(ptrdiff_t offset, int count) const;
    inline void checkStore(ptrdiff_t offset, uint64_t mask) const;

    uint64_t* word;
    [[maybe_unused]] const PlaneWriter* view; // for the checks of a debug build
};

// The words of an area, for writing: those that hold the area's pixels, on the area's rows.
class PlaneWriter {
public:
    // The word that holds pixel x of row y.
    PlaneWords at(int x, int y) const {
        return {plane + ptrdiff_t(y) * wordsPerRow + ((x * bitsPerPixel) >> 6), *this};
    }
    int rowWords() const { return wordsPerRow; }
    // Whole rows from .. from + count - 1 copied to to .. to + count - 1, to above from.
    void copyRowsUp(int from, int to, int count) const {
        assert(to <= from && wholeRows(to, from + count - 1) && "rows outside the write's area");
        const ptrdiff_t words = ptrdiff_t(wordsPerRow);
        std::copy(plane + from * words, plane + (from + count) * words, plane + to * words);
    }
    // Every pixel of the whole rows first .. last set to 0.
    void clearRows(int first, int last) const {
        assert(wholeRows(first, last) && "rows outside the write's area");
        const ptrdiff_t words = ptrdiff_t(wordsPerRow);
        std::fill(plane + first * words, plane + (last + 1) * words, 0);
    }
    // Whether the `count` words from `first` on lie on one row of the area and each holds some
    // of its pixels.
    bool holds(const uint64_t* first, int count = 1) const {
        const ptrdiff_t index = first - plane;
        if (index < 0 || count < 1) return false;
        const ptrdiff_t y = index / wordsPerRow, w = index % wordsPerRow;
        return y >= area.top && y <= area.bottom && w >= ((area.left * bitsPerPixel) >> 6) &&
               w + count - 1 <= ((area.right * bitsPerPixel) >> 6);
    }

private:
    friend class GraphicsMemory;
    PlaneWriter(uint64_t* words, int rowWords, int bitsPerPixel, const PixelArea& written)
        : plane(words), wordsPerRow(rowWords), bitsPerPixel(bitsPerPixel), area(written) {}
    bool wholeRows(int first, int last) const {
        return first >= area.top && last <= area.bottom && area.left == 0 &&
               ((area.right * bitsPerPixel) >> 6) == wordsPerRow - 1;
    }

    uint64_t* plane;
    int wordsPerRow;
    int bitsPerPixel;
    PixelArea area;
};

void PlaneWords::checkInside([[maybe_unused]] ptrdiff_t offset, [[maybe_unused]] int count) const {
    assert((count == 0 || view->holds(word + offset, count)) && "a store outside the write's area");
}

void PlaneWords::checkStore([[maybe_unused]] ptrdiff_t offset,
                            [[maybe_unused]] uint64_t mask) const {
    assert((mask == 0 || view->holds(word + offset)) && "a store outside the write's area");
}
