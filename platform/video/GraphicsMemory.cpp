/*
 * Keeps the screen's pixels packed in one plane of 64-bit words, while a band of a 1-bit screen
 * may live in a ColumnStore instead. As long as the store is active its pixels are the valid ones,
 * and planeHasStore tells whether the plane matches them; settle() brings it up to date. Writes
 * and column reads go to whichever of the two holds the pixels. A held drawing and a held copy are
 * work put off, which has to be finished before the pixels it depends on change.
 */
#include "platform/video/GraphicsMemory.h"

#include "platform/video/PlaneBits.h"

#include <algorithm>
#include <utility>

namespace {

// 19200 words: 40 words a row at 640 pixels of 4 bits, times 480 rows.
constexpr int maxPlaneWords = 640 * 480 * 4 / 64;
// Words after the last row: the surface's bit walks read one word beyond a row's end, the
// capture of a row ending at the right edge one more, and a line's two-word store may write the
// word after its last one unchanged.
constexpr int guardWords = 2;

} // namespace

GraphicsMemory::GraphicsMemory(bool keepBandInColumns)
    : keepsBands(keepBandInColumns), plane(maxPlaneWords + guardWords, 0) {}

// A target that outlives graphics memory keeps its copy whole: a held one is written out.
GraphicsMemory::~GraphicsMemory() {
    endCopy(0, nullptr);
}

void GraphicsMemory::reset(const PlaneLayout& layout) {
    // Comes before the new layout is set, because clear() still needs the old shape's screen for
    // the held drawing.
    clear();
    shape = layout;
    ++layoutsSet;
}

void GraphicsMemory::clear() {
    ++changes;
    drawHeldOver(shape.screen());
    dropStore();
    std::fill(plane.begin(), plane.end(), 0);
}

// The one place where the plane gets back the pixels the store keeps.
void GraphicsMemory::settle() const {
    if (!store.active() || planeHasStore) return;
    store.writeTo(plane.data(), shape.wordsPerRow());
    planeHasStore = true;
}

// Puts a drawing off; only its address and area are kept, so it must outlive the wait. One drawing
// is held at a time, and a different one already waiting is drawn first. An area that meets the
// store is refused, since drawHeld() writes straight into the plane.
bool GraphicsMemory::hold(HeldDrawing& drawing, const PixelArea& area) {
    if (shape.bitsPerPixel != 1 || area.empty() || !shape.screen().covers(area) ||
        (store.active() && store.area().meets(area)))
        return false;
    if (held != nullptr && held != &drawing) drawHeld();
    ++changes;
    held = &drawing;
    heldArea = area;
    return true;
}

void GraphicsMemory::drawHeld() const {
    // Cleared before the call, so that nothing counts as held while the drawing runs. The caller
    // makes sure that a drawing is held.
    HeldDrawing* const drawing = std::exchange(held, nullptr);
    drawing->drawHeld({plane.data(), shape.wordsPerRow(), shape.bitsPerPixel, heldArea});
}

// The plane alone again, before a write that the store would not see.
void GraphicsMemory::releaseStore() {
    // Has to come first: dropStore() marks the plane as current without copying any pixels to it.
    settle();
    dropStore();
}

// The plane alone again, for a write that replaces the store's pixels anyway.
void GraphicsMemory::dropStore() {
    if (!store.active()) return;
    // Before the drop, which forgets the image that the held copy is written from.
    writeHeldCopy();
    store.drop();
    planeHasStore = true;
    findQuickFills();
}

// Called before each store write outside quickFills. Writing the image's own columns forces the
// copy out; writing only its last columns, which were saved aside, leaves it held but no longer
// equal to its source on the screen.
void GraphicsMemory::beforeStoreWrite(const PixelArea& rectangle) {
    if (copy.kind == Copy::Kind::Held) {
        if (store.writeWouldChangeImage(rectangle.left, rectangle.right))
            writeHeldCopy();
        else if (copy.source.meets(rectangle))
            copy.inPlace = false;
        findQuickFills();
    }
    planeHasStore = false;
}

// Sets the area where writes may skip beforeStoreWrite(). While a held copy is still inPlace there
// is none, so that the first write over its source is noticed. After that, an 80-column image at
// the store's left edge leaves columns 72 onwards quick, as its last 8 are saved aside.
void GraphicsMemory::findQuickFills() {
    quickFills = {};
    if (!store.active() || (copy.kind == Copy::Kind::Held && copy.inPlace)) return;
    quickFills = store.area();
    if (copy.kind == Copy::Kind::Held)
        quickFills.left = std::max(quickFills.left, store.firstColumnPastImage());
}

// Looks at the plane alone, even where the store is newer. The leftmost pixel is in a word's top
// bits: at 4 bits, x = 17 starts at bit 68, so word 1 is shifted right by 56.
uint8_t GraphicsMemory::planePixel(int x, int y) const {
    const int bpp = shape.bitsPerPixel;
    const int bit = x * bpp;
    const uint64_t word = plane[size_t(y) * size_t(shape.wordsPerRow()) + size_t(bit / 64)];
    return uint8_t((word >> (64 - bpp - bit % 64)) & ((1u << bpp) - 1));
}

uint8_t GraphicsMemory::pixel(int x, int y) const {
    read({x, y, x, y});
    return planePixel(x, y);
}

void GraphicsMemory::setPixel(int x, int y, uint8_t attribute) {
    ++changes;
    drawHeldOver({x, y, x, y});
    if (quickFills.contains(x, y)) {
        noteStoreWrite();
        store.fill({x, y, x, y}, (attribute & 1) != 0);
        return;
    }
    if (store.active() && store.area().contains(x, y)) {
        const PixelArea point{x, y, x, y};
        beforeStoreWrite(point);
        store.fill(point, (attribute & 1) != 0);
        return;
    }
    const int bpp = shape.bitsPerPixel;
    const int bit = x * bpp;
    const int shift = 64 - bpp - bit % 64;
    const uint64_t mask = ((uint64_t{1} << bpp) - 1) << shift;
    uint64_t& word = plane[size_t(y) * size_t(shape.wordsPerRow()) + size_t(bit / 64)];
    word = (word & ~mask) | ((uint64_t(attribute) << shift) & mask);
}

void GraphicsMemory::fillAnywhere(const PixelArea& rectangle, uint8_t attribute) {
    ++changes;
    drawHeldOver(rectangle);
    if (store.active() && store.area().meets(rectangle)) {
        const PixelArea& kept = store.area();
        const PixelArea part = rectangle.within(kept);
        beforeStoreWrite(part);
        store.fill(part, (attribute & 1) != 0);
        // A rectangle reaching outside the store is filled in the plane as a whole. The overlap
        // written there does no harm, as planeHasStore is now false and settle() will overwrite
        // it.
        if (kept.covers(rectangle)) return;
    }
    fillPlane(rectangle, attribute);
}

void GraphicsMemory::fillPlane(const PixelArea& rectangle, uint8_t attribute) {
    const auto [left, top, right, bottom] = rectangle;
    if (shape.bitsPerPixel != 1) {
        // Each pixel counts as a change of its own here, so the counter's steps don't count fills.
        for (int y = top; y <= bottom; ++y)
            for (int x = left; x <= right; ++x)
                setPixel(x, y, attribute);
        return;
    }
    const bool set = (attribute & 1) != 0;
    const size_t words = size_t(shape.wordsPerRow());
    uint64_t* row = plane.data() + size_t(top) * words;
    if (left / 64 == right / 64) {
        // Within one word, as the chart's strip and marks are: one mask for every row.
        const uint64_t mask = topBits(right - left + 1) >> (left % 64);
        uint64_t* word = row + left / 64;
        for (int y = top; y <= bottom; ++y, word += words)
            *word = set ? (*word | mask) : (*word & ~mask);
        return;
    }
    for (int y = top; y <= bottom; ++y, row += words)
        fillRowBits(row, left, right - left + 1, set);
}

bool GraphicsMemory::readColumns(const PixelArea& area, std::span<uint8_t> attributes) const {
    if (area.empty() || !shape.screen().covers(area)) return false;
    const size_t height = size_t(area.bottom - area.top + 1);
    // Dividing avoids a product that could overflow: 10 columns of 20 rows need 200 bytes, and 199
    // / 20 gives 9, too few.
    if (attributes.size() / height < size_t(area.right - area.left + 1)) return false;
    drawHeldOver(area);
    uint8_t* out = attributes.data();
    for (int x = area.left; x <= area.right; ++x, out += height) {
        // Only a column wholly inside the store takes the fast path; one that crosses its top or
        // bottom edge is gathered pixel by pixel from both places.
        if (store.active() && store.area().covers({x, area.top, x, area.bottom})) {
            store.readColumn(x, area.top, area.bottom, out);
            continue;
        }
        for (int y = area.top; y <= area.bottom; ++y)
            out[y - area.top] = store.active() && store.area().contains(x, y)
                                    ? uint8_t(store.pixel(x, y))
                                    : planePixel(x, y);
    }
    return true;
}

bool GraphicsMemory::readColumnBitsAnywhere(const PixelArea& area,
                                            std::span<ColumnBits> columns) const {
    if (shape.bitsPerPixel != 1 || area.empty() || !shape.screen().covers(area) ||
        area.bottom - area.top >= ColumnStore::maxRows ||
        columns.size() < size_t(area.right - area.left + 1))
        return false;
    drawHeldOver(area);
    // The store's columns run on below the area, so the extra rows are masked off: for 20 rows,
    // bits 0 to 19 stay.
    const ColumnBits& rows = column_rows::rowsThrough[size_t(area.bottom - area.top)];
    for (int x = area.left; x <= area.right; ++x) {
        ColumnBits bits;
        if (store.active() && store.area().covers({x, area.top, x, area.bottom})) {
            bits = store.columnBits(x, area.top);
        } else {
            for (int y = area.top; y <= area.bottom; ++y) {
                const bool kept = store.active() && store.area().contains(x, y);
                const uint64_t set = (kept ? store.pixel(x, y) : planePixel(x, y) != 0) ? 1 : 0;
                const int r = y - area.top;
                (r < 64 ? bits.low : bits.high) |= set << (r % 64);
            }
        }
        columns[size_t(x - area.left)] = {bits.low & rows.low, bits.high & rows.high};
    }
    return true;
}
