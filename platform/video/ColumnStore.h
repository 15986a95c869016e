#pragma once

#include "platform/video/PixelArea.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

// Up to 128 rows of one pixel column of a 1-bit plane: bit r of `low` is the area's row r, bit r
// of `high` its row 64 + r.
struct alignas(16) ColumnBits {
    uint64_t low = 0;
    uint64_t high = 0;
};

namespace column_rows {

// rowsFrom[r]: rows r .. 127 of a column; rowsThrough[r]: rows 0 .. r.
inline constexpr std::array<ColumnBits, 128> rowsFrom = [] {
    std::array<ColumnBits, 128> table{};
    for (int r = 0; r < 128; ++r)
        table[size_t(r)] = r < 64 ? ColumnBits{~uint64_t{0} << r, ~uint64_t{0}}
                                  : ColumnBits{0, ~uint64_t{0} << (r - 64)};
    return table;
}();
inline constexpr std::array<ColumnBits, 128> rowsThrough = [] {
    std::array<ColumnBits, 128> table{};
    for (int r = 0; r < 128; ++r)
        table[size_t(r)] = r < 64 ? ColumnBits{~uint64_t{0} >> (63 - r), 0}
                                  : ColumnBits{~uint64_t{0}, ~uint64_t{0} >> (127 - r)};
    return table;
}();

} // namespace column_rows

// A rectangle of a 1-bit plane kept column by column, for a band that scrolls left and is written
// a column at a time: a run of pixels down a column is a masked write of two words, and moving
// the whole rectangle left is a move of its origin, not of its pixels. The columns lie side by
// side in a window that slides along a longer array and is moved back to its start when it
// reaches the end.
//
// It can also hold one image: a copy of a part of the rectangle as it was when taken, kept in
// the columns it was taken from for as long as they are not written. The image's last columns
// are copied aside when it is taken, so that writing those (the fresh end of a scrolling band)
// leaves the image whole.
class ColumnStore {
public:
    static constexpr int maxRows = 128;
    static constexpr int maxColumns = 640;
    // The area lies above this row of the screen: its row masks are kept by screen row.
    static constexpr int maxScreenRows = 512;
    // The image's columns copied aside when it is taken.
    static constexpr int imageTailColumns = 8;

    ColumnStore();

    static bool canKeep(const PixelArea& area) {
        return area.left <= area.right && area.top >= 0 && area.top <= area.bottom &&
               area.right - area.left < maxColumns && area.bottom - area.top < maxRows &&
               area.bottom < maxScreenRows;
    }

    bool active() const { return keeping; }
    const PixelArea& area() const { return zone; }
    // Counts the areas taken and let go: what was checked against the area holds while it is the
    // same.
    uint64_t keepCount() const { return keeps; }

    // Takes the area's pixels from a plane of `wordsPerRow` words a row and keeps them from now
    // on; the plane's copy of them is no longer looked at.
    void load(const PixelArea& area, const uint64_t* plane, int wordsPerRow);
    // Stops keeping the area, and forgets the image.
    void drop();
    // Writes the kept pixels into the plane, leaving the plane's other bits as they are.
    void writeTo(uint64_t* plane, int wordsPerRow) const;

    bool pixel(int x, int y) const;
    // Rows top .. bottom of column x, all within the area, as attributes 0 and 1.
    void readColumn(int x, int top, int bottom, uint8_t* attributes) const;
    // Rows top .. of column x, within the area, as bits: bit r is row top + r.
    ColumnBits columnBits(int x, int top) const {
        const ColumnBits& column = *columnAt(x);
        const int shift = top - zone.top;
        if (shift == 0) return column;
        if (shift >= 64) return {column.high >> (shift - 64), 0};
        return {column.low >> shift | column.high << (64 - shift), column.high >> shift};
    }
    // The same for `count` columns from `left`, all within the area, each masked by `rows`: the
    // shift is chosen once for the run, as the band's newest columns are read at every advance.
    void copyColumnBits(int left, int top, int count, const ColumnBits& rows,
                        ColumnBits* out) const {
        const ColumnBits* column = columnAt(left);
        const ColumnBits* const end = column + count;
        const int shift = top - zone.top;
        if (shift == 0) {
            for (; column != end; ++column, ++out)
                *out = {column->low & rows.low, column->high & rows.high};
        } else if (shift >= 64) {
            for (; column != end; ++column, ++out)
                *out = {(column->high >> (shift - 64)) & rows.low, 0};
        } else {
            for (; column != end; ++column, ++out)
                *out = {(column->low >> shift | column->high << (64 - shift)) & rows.low,
                        (column->high >> shift) & rows.high};
        }
    }
    // Columns x .. the area's right edge, within the area, as kept: bit r is the area's row r.
    std::span<const ColumnBits> columnsFrom(int x) const {
        return {columnAt(x), size_t(zone.right - x + 1)};
    }
    // Sets or clears rows top .. bottom of column x, all within the area.
    void fillColumn(int x, int top, int bottom, bool set) {
        ColumnBits& column = *columnAt(x);
        const ColumnBits& from = fromRow[size_t(top)];
        const ColumnBits& through = throughRow[size_t(bottom)];
        const uint64_t low = from.low & through.low, high = from.high & through.high;
        // The pen's two lines of a column alternate set and clear: no branch on which.
        const uint64_t setting = uint64_t{0} - uint64_t{set};
        column.low = (column.low & ~low) | (low & setting);
        column.high = (column.high & ~high) | (high & setting);
    }
    // Sets or clears a rectangle that lies within the area.
    void fill(const PixelArea& rectangle, bool set) {
        const ColumnBits& from = fromRow[size_t(rectangle.top)];
        const ColumnBits& through = throughRow[size_t(rectangle.bottom)];
        const ColumnBits mask{from.low & through.low, from.high & through.high};
        ColumnBits* column = columnAt(rectangle.left);
        ColumnBits* const end = column + (rectangle.right - rectangle.left + 1);
        // Two columns a step, as the strip's six and the marks' seven: half the loop's own steps.
        const auto write = [&](auto apply) {
            for (; end - column >= 2; column += 2) {
                apply(column[0]);
                apply(column[1]);
            }
            if (column != end) apply(*column);
        };
        if (set)
            write([&](ColumnBits& bits) {
                bits.low |= mask.low;
                bits.high |= mask.high;
            });
        else
            write([&](ColumnBits& bits) {
                bits.low &= ~mask.low;
                bits.high &= ~mask.high;
            });
    }
    // Columns left + pixels .. right move to left .. right - pixels; the last `pixels` columns
    // keep what they showed. 0 < pixels <= the area's width.
    void moveLeft(int pixels);

    // Takes the image of a rectangle within the area.
    void takeImage(const PixelArea& rectangle);
    // The same for the rectangle of the last image taken, as the band's at every advance: its
    // columns where they lie now.
    void takeImageAgain();
    // The first column right of the image's columns that are not copied aside: writing there or
    // further right leaves the image whole.
    int firstColumnPastImage() const {
        return image.held ? zone.left + (image.firstSlot + image.tailFrom - origin) : zone.left;
    }
    // Whether writing columns left .. right would change the image's pixels.
    bool writeWouldChangeImage(int left, int right) const {
        if (!image.held) return false;
        const int firstSlot = origin + (left - zone.left), lastSlot = origin + (right - zone.left);
        return firstSlot < image.firstSlot + image.tailFrom && lastSlot >= image.firstSlot;
    }
    // The image as rows of packed pixels, leftmost in the most significant bit of a row's first
    // byte, `rowBytes` apart; each row's spare low bits are 0 and nothing past its last byte is
    // written. Then the image is let go.
    void writeImageRows(uint8_t* bytes, size_t rowBytes);
    void forgetImage() { image.held = false; }

private:
    int width() const { return zone.right - zone.left + 1; }
    int height() const { return zone.bottom - zone.top + 1; }
    ColumnBits* columnAt(int x) { return slots.data() + (x + slotOfColumnZero); }
    const ColumnBits* columnAt(int x) const { return slots.data() + (x + slotOfColumnZero); }
    void setOrigin(int slot) {
        origin = slot;
        slotOfColumnZero = ptrdiff_t(origin) - zone.left;
    }

    struct Image {
        bool held = false;
        int firstSlot = 0; // of its first column
        int column = 0;    // of the area, its first
        int width = 0;
        int top = 0; // rows of the area
        int height = 0;
        int tailFrom = 0; // the first of its columns kept in `tail`
        std::array<ColumnBits, imageTailColumns> tail{};
    };

    std::vector<ColumnBits> slots;
    int origin = 0;                 // the slot of the area's left column
    ptrdiff_t slotOfColumnZero = 0; // origin less the area's left: column x is in slot x + this
    PixelArea zone;
    // By screen row y within the area: the area's rows y .. and .. y as a column's bits (the
    // area's own rows counted from its top, as column_rows has them).
    std::array<ColumnBits, maxScreenRows> fromRow{}, throughRow{};
    bool keeping = false;
    uint64_t keeps = 0;
    Image image;
};
