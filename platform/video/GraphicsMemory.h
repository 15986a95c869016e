#pragma once

#include "platform/video/ColumnStore.h"
#include "platform/video/HeldDrawing.h"
#include "platform/video/PixelArea.h"
#include "platform/video/PlaneView.h"

#include <algorithm>
#include <cstdint>
#include <span>
#include <vector>

class CopyTarget;
class GraphicsMemory;

// Where some of the kept band's columns lie, checked against the band once (keptColumnsView):
// while the band is kept as it was then, they are found again with no other check.
class KeptColumnsView {
    friend class GraphicsMemory;
    const GraphicsMemory* memory = nullptr; // nothing: no columns
    uint64_t keepCount = 0;
    int left = 0;
};

// The shape of graphics memory in a mode; all 0 in a text mode, which has none.
struct PlaneLayout {
    int width = 0;
    int height = 0;
    int bitsPerPixel = 0;

    int wordsPerRow() const { return (width * bitsPerPixel) >> 6; }
    PixelArea screen() const { return {0, 0, width - 1, height - 1}; }
};

// Graphics memory: one packed plane of 64-bit words, the leftmost pixel in the most significant
// bits, so that a row of the 640x200 mode is 10 words. With `keepBandInColumns` a band of it that
// moves left, and is written a column at a time, is kept column by column (a ColumnStore)
// meanwhile, and a copy of it may stay held there; the plane gets those pixels back only when
// something reads them. So that no caller has to remember that, the plane is reached through two
// doors alone: read() settles what its area needs and hands out the area's rows read-only, and
// write() lets go of what the store keeps of its area, counts the change and hands out the area's
// words for writing. The other operations here look after the store themselves. A drawing held
// back by whoever draws is settled the same way: drawn first wherever a door meets it.
class GraphicsMemory {
public:
    explicit GraphicsMemory(bool keepBandInColumns);
    ~GraphicsMemory();
    GraphicsMemory(const GraphicsMemory&) = delete;
    GraphicsMemory& operator=(const GraphicsMemory&) = delete;

    // A mode set: the mode's layout, every pixel 0, nothing kept elsewhere.
    void reset(const PlaneLayout& layout);
    // Every pixel 0.
    void clear();
    const PlaneLayout& layout() const { return shape; }
    // How many layouts were set so far: what was checked against the layout holds while it is
    // the same.
    uint64_t layoutCount() const { return layoutsSet; }

    // The two doors, for an area of a graphics mode's screen (a write may reach past it: only
    // the part on the screen is written). Inline, so that what only the checks of a debug build
    // look at costs nothing in an optimised one.
    [[gnu::always_inline]] PlaneReader read(const PixelArea& area) const {
        drawHeldOver(area);
        if (store.active() && store.area().meets(area)) settle();
        return {plane.data(), shape.wordsPerRow(), area};
    }
    [[gnu::always_inline]] PlaneWriter write(const PixelArea& area) {
        ++changes;
        drawHeldOver(area);
        // The store lies on the screen: it meets the area where it meets the area's part there.
        if (store.active() && store.area().meets(area)) releaseStore();
        return {plane.data(), shape.wordsPerRow(), shape.bitsPerPixel, area.within(shape.screen())};
    }

    // Pixels, rectangles and columns; coordinates lie on the screen.
    uint8_t pixel(int x, int y) const;
    void setPixel(int x, int y, uint8_t attribute);
    void fillRect(const PixelArea& rectangle, uint8_t attribute) {
        if (quickFills.covers(rectangle)) {
            // A box within the band, as the strip and the marks are: in the store alone.
            noteStoreWrite();
            store.fill(rectangle, (attribute & 1) != 0);
            return;
        }
        fillAnywhere(rectangle, attribute);
    }
    // The same for a box of the band, as the paper's strip and marks at every advance, its
    // corners in any order, in the store alone; false, writing nothing, unless all of it lies
    // where the store takes writes (any int is tested safely, as for a column below).
    bool fillKeptBox(int x1, int y1, int x2, int y2, uint8_t attribute) {
        if (!quickFills.contains(x1, y1) || !quickFills.contains(x2, y2)) return false;
        noteStoreWrite();
        store.fill({std::min(x1, x2), std::min(y1, y2), std::max(x1, x2), std::max(y1, y2)},
                   (attribute & 1) != 0);
        return true;
    }
    // Sets rows top..bottom of column x (top <= bottom).
    void fillColumn(int x, int top, int bottom, uint8_t attribute) {
        if (!fillKeptColumn(x, top, bottom, attribute))
            fillAnywhere({x, top, x, bottom}, attribute);
    }
    // The same for a column of the band, as the pen writes, in the store alone, its two ends in
    // either order; false, writing nothing, for any other (which need not lie on the screen then:
    // any int is tested safely, INT32_MIN from a rounding that did not fit too).
    bool fillKeptColumn(int x, int end1, int end2, uint8_t attribute) {
        // The pen's bar runs up or down as the sample falls: its ends in order without a branch
        // on which (a random sample mispredicts one half the time; the compiler makes a minimum
        // and a maximum a branch), wide enough that no difference of two ints overflows, then
        // the two that can miss tested.
        const int64_t difference = int64_t(end2) - end1;
        const int64_t below = difference & (difference >> 63); // the difference when end2 < end1
        const int top = int(end1 + below), bottom = int(end2 - below);
        if (!quickFills.containsRun(x, top, bottom)) return false;
        noteStoreWrite();
        store.fillColumn(x, top, bottom, (attribute & 1) != 0);
        return true;
    }

    // The pixels of the area's columns, one column after the other, read where they are kept and
    // without settling the plane: cheap for a few columns of a moving band. Returns false,
    // reading nothing, when the area is not on the screen of a graphics mode or does not fit.
    bool readColumns(const PixelArea& area, std::span<uint8_t> attributes) const;
    // The same as bits of a 1-bit mode, one ColumnBits a column (bit r: row top + r, set for
    // attribute 1), for the few newest columns of the band at every advance; bits past the
    // area's bottom are clear. False, reading nothing, where readColumns would be, or in a deeper
    // mode, or for more than 128 rows.
    [[gnu::always_inline]] bool readColumnBits(const PixelArea& area,
                                               std::span<ColumnBits> columns) const {
        // Within the kept band, as the roll's read at every advance: straight from the store.
        // The store lies on the screen of a 1-bit mode and holds under 128 rows.
        if (store.active() && area.left <= area.right && area.top <= area.bottom &&
            store.area().covers(area) && columns.size() > size_t(area.right - area.left)) {
            drawHeldOver(area);
            store.copyColumnBits(area.left, area.top, area.right - area.left + 1,
                                 column_rows::rowsThrough[size_t(area.bottom - area.top)],
                                 columns.data());
            return true;
        }
        return readColumnBitsAnywhere(area, columns);
    }

    // The kept band's columns from area.left to its right edge, as it keeps them (bit r: the
    // band's row r), once what is held over `area` is drawn: for the roll, which copies the few
    // newest columns at every advance as they are. Empty where the band is not kept, does not
    // cover `area` or does not begin at its top row.
    std::span<const ColumnBits> keptColumnsFrom(const PixelArea& area) const {
        if (!store.active() || area.empty() || !store.area().covers(area) ||
            area.top != store.area().top)
            return {};
        drawHeldOver(area);
        return store.columnsFrom(area.left);
    }

    // A view of the kept band's columns from area.left, at least `count` of them, where
    // keptColumnsFrom would give them; a view of none otherwise.
    KeptColumnsView keptColumnsView(const PixelArea& area, size_t count) const {
        KeptColumnsView view;
        if (keptColumnsFrom(area).size() < count) return view;
        view.memory = this;
        view.keepCount = store.keepCount();
        view.left = area.left;
        return view;
    }
    // The view's columns, the first at its left, as keptColumnsFrom gives them; nullptr once the
    // band is no longer kept as when the view was made, or for another memory's view. Nothing
    // is held over the kept band (hold() refuses it, and a band is kept once what was held over
    // it is drawn): there is nothing to draw first.
    const ColumnBits* keptColumns(const KeptColumnsView& view) const {
        if (view.memory != this || view.keepCount != store.keepCount()) return nullptr;
        return store.columnsFrom(view.left).data();
    }

    // Copies of an area of a 1-bit plane into `target`, as rows of (width + 7) / 8 bytes, the
    // leftmost pixel in the most significant bit. holdCopy keeps the copy held where it can
    // (nothing is written yet) and returns true; otherwise it returns false and the caller
    // copies the rows itself, through read(), then says so with noteCopy. Either way
    // moveCopiedPixels may then move the copied area's pixels to (left, top), as a paste of the
    // copy with the replacing action would: it does so and returns true when those pixels still
    // stand unchanged where they were copied from and the move is one it can make, and does
    // nothing and returns false otherwise.
    bool holdCopy(CopyTarget& target, const PixelArea& source);
    void noteCopy(CopyTarget& target, const PixelArea& source);
    bool moveCopiedPixels(const CopyTarget& target, int left, int top);

    // Holds `drawing` back over `area` until something reads or writes there, counted as a change
    // now; a drawing held before is drawn first when it is another. False, holding nothing, where
    // the area is not on the screen of a 1-bit mode or meets the kept band.
    bool hold(HeldDrawing& drawing, const PixelArea& area);
    // Draws `drawing` now if it is the one held, as before it goes.
    void drawIfHeld(const HeldDrawing& drawing) {
        if (held == &drawing) drawHeld();
    }

    // The band kept column by column now; empty when none is.
    PixelArea keptBand() const { return store.active() ? store.area() : PixelArea{}; }

    // Counts every change that may alter what the screen shows: a front end redraws only when
    // it moved. Graphics memory counts its own; countChange() counts one of the rest (a palette
    // register, the cursor, text memory, a mode).
    uint64_t changeCount() const {
        countStoreWrites();
        return changes;
    }
    void countChange() { ++changes; }

private:
    // The last copy given to a target, while that target exists.
    struct Copy {
        enum class Kind : uint8_t { None, Written, Held };
        Kind kind = Kind::None;
        CopyTarget* target = nullptr;
        PixelArea source;
        size_t rowBytes = 0;
        uint64_t changesWhenWritten = 0; // Written: the pixels stand unchanged while equal
        bool inPlace = false;            // Held: the pixels still stand where they were copied
    };

    friend class CopyTarget;
    // The store's writes only mark that they happened (two stores, no count to wait for); the
    // count moves for them when it is next looked at.
    void noteStoreWrite() {
        planeHasStore = false;
        storeWritten = true;
    }
    void countStoreWrites() const {
        if (storeWritten) ++changes;
        storeWritten = false;
    }
    void settle() const;
    void drawHeldOver(const PixelArea& area) const {
        if (held != nullptr && heldArea.meets(area)) drawHeld();
    }
    void drawHeld() const;
    void releaseStore();
    void dropStore();
    void beforeStoreWrite(const PixelArea& rectangle);
    void findQuickFills();
    void endCopy(size_t bytes, const CopyTarget* target);
    void writeHeldCopy();
    void forgetCopy(const CopyTarget& target);
    uint8_t planePixel(int x, int y) const;
    bool readColumnBitsAnywhere(const PixelArea& area, std::span<ColumnBits> columns) const;
    void fillAnywhere(const PixelArea& rectangle, uint8_t attribute);
    void fillPlane(const PixelArea& rectangle, uint8_t attribute);

    bool keepsBands;
    PlaneLayout shape;
    uint64_t layoutsSet = 0;
    // What settle() brings up to date: the plane's copy of the store's pixels.
    mutable std::vector<uint64_t> plane;
    mutable bool planeHasStore = true;
    ColumnStore store;
    Copy copy;
    // Where a write goes to the store with nothing else to look after: the store's area but the
    // columns that a held copy still needs. Empty without a store.
    PixelArea quickFills;
    mutable uint64_t changes = 0;
    mutable bool storeWritten = false;
    // What is held back, over which area; away from the kept band.
    mutable HeldDrawing* held = nullptr;
    PixelArea heldArea;
};
