#include "platform/video/ColumnStore.h"

#include "platform/video/PlaneBits.h"

#include <algorithm>
#include <cstring>

namespace {

// Room for the window to slide: it moves back to the start once in every few hundred moves.
constexpr size_t slotCount = 2048;
static_assert(slotCount >= 2 * ColumnStore::maxColumns);
// The count of columns a move of a few copies, whatever the few.
constexpr int fewColumns = 4;

using Block = std::array<uint64_t, 64>;

// A 64x64 bit matrix turned over its diagonal: afterwards bit j of a[i] is what bit i of a[j]
// was. Six rounds of swapping ever smaller blocks.
void transpose(Block& a) {
    uint64_t mask = 0x00000000FFFFFFFFu;
    for (int j = 32; j != 0; j >>= 1, mask ^= mask << j)
        for (int k = 0; k < 64; k = (k + j + 1) & ~j) {
            const uint64_t t = ((a[k] >> j) ^ a[k + j]) & mask;
            a[k] ^= t << j;
            a[k + j] ^= t;
        }
}

// 64 columns (fewer past `count`: those read as 0) into rows: low[r] is row r, high[r] row
// 64 + r, the first column in the most significant bit.
template <typename ColumnOf>
void rowsOfColumns(ColumnOf columnOf, int count, bool withHigh, Block& low, Block& high) {
    for (int j = 0; j < 64; ++j) {
        const ColumnBits column = j < count ? columnOf(j) : ColumnBits{};
        low[63 - j] = column.low;
        high[63 - j] = column.high;
    }
    transpose(low);
    if (withHigh) transpose(high);
}

} // namespace

ColumnStore::ColumnStore() : slots(slotCount) {}

void ColumnStore::load(const PixelArea& area, const uint64_t* plane, int wordsPerRow) {
    zone = area;
    keeping = true;
    ++keeps;
    setOrigin(0);
    image.held = false;
    for (int y = zone.top; y <= zone.bottom; ++y) {
        fromRow[size_t(y)] = column_rows::rowsFrom[size_t(y - zone.top)];
        throughRow[size_t(y)] = column_rows::rowsThrough[size_t(y - zone.top)];
    }
    Block low, high;
    for (int first = 0; first < width(); first += 64) {
        const int count = std::min(64, width() - first);
        const uint64_t mask = topBits(count);
        for (int r = 0; r < 64; ++r) {
            const auto rowBits = [&](int row) {
                if (row >= height()) return uint64_t{0};
                const uint64_t* words = plane + size_t(zone.top + row) * size_t(wordsPerRow);
                return readBits(words, zone.left + first) & mask;
            };
            low[r] = rowBits(r);
            high[r] = rowBits(64 + r);
        }
        transpose(low);
        if (height() > 64) transpose(high);
        for (int j = 0; j < count; ++j)
            slots[size_t(first + j)] = {low[63 - j], height() > 64 ? high[63 - j] : 0};
    }
}

void ColumnStore::drop() {
    keeping = false;
    ++keeps;
    image.held = false;
}

void ColumnStore::writeTo(uint64_t* plane, int wordsPerRow) const {
    Block low, high;
    for (int first = 0; first < width(); first += 64) {
        const int count = std::min(64, width() - first);
        rowsOfColumns([&](int j) { return *columnAt(zone.left + first + j); }, count, height() > 64,
                      low, high);
        for (int r = 0; r < height(); ++r) {
            uint64_t* words = plane + size_t(zone.top + r) * size_t(wordsPerRow);
            replaceBits(words, zone.left + first, r < 64 ? low[r] : high[r - 64], count);
        }
    }
}

bool ColumnStore::pixel(int x, int y) const {
    const ColumnBits& column = *columnAt(x);
    const int row = y - zone.top;
    return ((row < 64 ? column.low >> row : column.high >> (row - 64)) & 1) != 0;
}

void ColumnStore::readColumn(int x, int top, int bottom, uint8_t* attributes) const {
    // Eight rows at a time: a byte of the column's bits becomes eight bytes of 0 and 1.
    static constexpr auto spread = [] {
        std::array<std::array<uint8_t, 8>, 256> table{};
        for (size_t byte = 0; byte < 256; ++byte)
            for (size_t bit = 0; bit < 8; ++bit)
                table[byte][bit] = uint8_t((byte >> bit) & 1);
        return table;
    }();
    const ColumnBits& column = *columnAt(x);
    const std::array<uint64_t, 3> words{column.low, column.high, 0};
    const int first = top - zone.top, count = bottom - top + 1;
    for (int row = 0; row < count; row += 8) {
        const int bit = first + row, shift = bit % 64;
        uint64_t byte = words[size_t(bit / 64)] >> shift;
        if (shift > 56) byte |= words[size_t(bit / 64 + 1)] << (64 - shift);
        std::memcpy(attributes + row, spread[size_t(byte & 0xFF)].data(),
                    size_t(std::min(8, count - row)));
    }
}

void ColumnStore::moveLeft(int pixels) {
    const int columns = width();
    if (size_t(origin + columns + std::max(pixels, fewColumns)) > slots.size()) {
        std::copy(slots.begin() + origin, slots.begin() + origin + columns, slots.begin());
        image.firstSlot -= origin;
        setOrigin(0);
    }
    // The columns the move leaves as they were, copied one by one: for a move of a few, as the
    // paper's 2 or 4, a fixed count, the slots past those written too (they lie past the moved
    // window, where nothing is kept).
    ColumnBits* const end = slots.data() + origin + columns;
    const ColumnBits* const from = end - pixels;
    if (pixels <= fewColumns) {
        for (int i = 0; i < fewColumns; ++i)
            end[i] = from[i];
    } else {
        for (int i = 0; i < pixels; ++i)
            end[i] = from[i];
    }
    setOrigin(origin + pixels);
}

void ColumnStore::takeImage(const PixelArea& rectangle) {
    image.column = rectangle.left - zone.left;
    image.width = rectangle.right - rectangle.left + 1;
    image.top = rectangle.top - zone.top;
    image.height = rectangle.bottom - rectangle.top + 1;
    image.tailFrom = std::max(0, image.width - imageTailColumns);
    takeImageAgain();
}

void ColumnStore::takeImageAgain() {
    image.held = true;
    image.firstSlot = origin + image.column;
    const ColumnBits* const tail = slots.data() + image.firstSlot + image.tailFrom;
    if (image.width >= imageTailColumns) {
        for (size_t i = 0; i < imageTailColumns; ++i) // a fixed count: no call to memcpy
            image.tail[i] = tail[i];
    } else {
        std::copy_n(tail, image.width, image.tail.begin());
    }
}

void ColumnStore::writeImageRows(uint8_t* bytes, size_t rowBytes) {
    const auto columnOf = [this](int c) {
        return c < image.tailFrom ? slots[size_t(image.firstSlot + c)]
                                  : image.tail[size_t(c - image.tailFrom)];
    };
    const bool withHigh = image.top + image.height > 64;
    Block low, high;
    for (int first = 0; first < image.width; first += 64) {
        const int count = std::min(64, image.width - first);
        rowsOfColumns([&](int j) { return columnOf(first + j); }, count, withHigh, low, high);
        for (int r = 0; r < image.height; ++r) {
            const int row = image.top + r;
            uint8_t* out = bytes + size_t(r) * rowBytes + size_t(first / 8);
            const uint64_t bits = row < 64 ? low[row] : high[row - 64];
            if (count == 64)
                storeBytes8(out, bits);
            else
                storeBytes(out, bits, (count + 7) / 8);
        }
    }
    image.held = false;
}
