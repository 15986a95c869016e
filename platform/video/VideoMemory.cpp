// Graphics memory of the video adapter: the plane, the column store that may keep a band of it,
// and the copies taken of it.
#include "platform/video/PlaneBits.h"
#include "platform/video/VideoAdapter.h"

#include <algorithm>
#include <cstdlib>

using Area = ColumnStore::Area;

VideoEngine videoEngineFromEnvironment() {
    // Only the variable's presence counts, not its value.
    return std::getenv("CHARTREC_PLAIN_VIDEO") != nullptr ? VideoEngine::Plain : VideoEngine::Fast;
}

CopyTarget::~CopyTarget() {
    // The target's memory is going away, so a copy still held for it is dropped rather than
    // written.
    if (holder != nullptr) holder->forgetCopy(*this);
}

void CopyTarget::settle() const {
    // writeHeldCopy clears `holder`, so a second call does nothing until another copy is held or
    // noted.
    if (holder != nullptr) holder->writeHeldCopy();
}

VideoAdapter::~VideoAdapter() {
    writeHeldCopy(); // the target outlives the adapter with its copy whole
    // writeHeldCopy has already unlinked a held copy. This is for a written one, whose target
    // would otherwise keep a pointer to a destroyed adapter.
    if (copy.target != nullptr) copy.target->holder = nullptr;
}

// The one place where the plane gets back the pixels the store keeps.
void VideoAdapter::settle() const {
    // While the store is active it has the current pixels of its area and the plane may lag
    // behind; planeHasStore tells whether the two agree. Settling brings the plane up to date and
    // leaves the store active.
    if (!store.active() || planeHasStore) return;
    store.writeTo(plane.data(), screen.wordsPerRow);
    planeHasStore = true;
}

// The plane alone again, before a write that the store would not see.
void VideoAdapter::releaseStore() {
    // Has to come before the drop, or pixels that only the store has would be lost.
    settle();
    dropStore();
}

// The plane alone again, for a write that replaces the store's pixels anyway.
void VideoAdapter::dropStore() {
    if (!store.active()) return;
    // A held copy's pixels are in the store's image, so they go to the target before the store is
    // dropped.
    writeHeldCopy();
    store.drop();
    // Without a store the plane is the only record, so nothing is left to settle.
    planeHasStore = true;
    findQuickFills();
}

// Must run before the store is changed, while a held image can still be written out unaltered.
void VideoAdapter::beforeStoreWrite(const Area& rectangle) {
    if (copy.kind == Copy::Kind::Held) {
        if (store.writeWouldChangeImage(rectangle.left, rectangle.right))
            writeHeldCopy();
        else if (copy.source.meets(rectangle))
            copy.inPlace = false;
        findQuickFills();
    }
    planeHasStore = false;
}

// Works out where setPixel may write to the store without calling beforeStoreWrite. It has to be
// run again whenever the store, the held copy or its inPlace flag changes.
void VideoAdapter::findQuickFills() {
    quickFills = {};
    // With a copy still in place there are no quick fills: the first write has to pass through
    // beforeStoreWrite so that inPlace is cleared.
    if (!store.active() || (copy.kind == Copy::Kind::Held && copy.inPlace)) return;
    quickFills = store.area();
    // Columns before this one may still carry the held image, so writes there take the checked
    // path.
    if (copy.kind == Copy::Kind::Held)
        quickFills.left = std::max(quickFills.left, store.firstColumnPastImage());
}

// Before a new copy into `target` of `bytes` bytes: a copy held for another target, or one that
// reaches further than the new one will write, is written out; one the new copy overwrites whole
// is let go.
void VideoAdapter::endCopy(size_t bytes, const CopyTarget* target) {
    if (copy.kind == Copy::Kind::Held) {
        // A held copy of 100 x 10 pixels is 13 bytes by 10 rows, 130 bytes. A new copy of at least
        // 130 bytes into the same target overwrites all of it.
        const size_t heldBytes = copy.rowBytes * size_t(copy.source.bottom - copy.source.top + 1);
        if (copy.target != target || heldBytes > bytes)
            writeHeldCopy();
        else
            store.forgetImage();
    }
    // After writeHeldCopy the target is already null; this unlinks a written copy or one that was
    // let go.
    if (copy.target != nullptr) copy.target->holder = nullptr;
    copy = {};
}

void VideoAdapter::writeHeldCopy() {
    if (copy.kind != Copy::Kind::Held) return;
    // The rows go out while `copy` still names the target and row size. Only then is the link cut
    // and the quick area worked out anew.
    store.writeImageRows(copy.target->memory.data(), copy.rowBytes);
    copy.target->holder = nullptr;
    copy = {};
    findQuickFills();
}

void VideoAdapter::forgetCopy(const CopyTarget& target) {
    // A target that is no longer the current one has nothing here to forget.
    if (copy.target != &target) return;
    if (copy.kind == Copy::Kind::Held) store.forgetImage();
    copy = {};
    findQuickFills();
}

// Reads the plane as it stands, without settling, so the caller must settle first or know that the
// store does not keep this point. At 2 bits per pixel, x = 70 starts at bit 140: word 2, bit 12
// from the top, shifted down by 50.
uint8_t VideoAdapter::planePixel(int x, int y) const {
    const int bpp = screen.mode->bitsPerPixel;
    const int bit = x * bpp;
    const uint64_t word = plane[size_t(y) * size_t(screen.wordsPerRow) + size_t(bit / 64)];
    return uint8_t((word >> (64 - bpp - bit % 64)) & ((1u << bpp) - 1));
}

uint8_t VideoAdapter::pixel(int x, int y) const {
    settle();
    return planePixel(x, y);
}

void VideoAdapter::setPixel(int x, int y, uint8_t attribute) {
    ++changes;
    // The common case first: findQuickFills has already established that no held copy is affected
    // here, so beforeStoreWrite is left out.
    if (quickFills.contains(x, y)) {
        noteStoreWrite();
        store.fill({x, y, x, y}, (attribute & 1) != 0);
        return;
    }
    // Inside the store but outside the quick area, a held copy may have to be written out or
    // marked as no longer in place first.
    if (store.active() && store.area().contains(x, y)) {
        const Area point{x, y, x, y};
        beforeStoreWrite(point);
        store.fill(point, (attribute & 1) != 0);
        return;
    }
    const int bpp = screen.mode->bitsPerPixel;
    const int bit = x * bpp;
    const int shift = 64 - bpp - bit % 64;
    const uint64_t mask = ((uint64_t{1} << bpp) - 1) << shift;
    uint64_t& word = plane[size_t(y) * size_t(screen.wordsPerRow) + size_t(bit / 64)];
    // Masking the shifted attribute keeps extra bits out of the neighbouring pixels: attribute 7
    // in a 2-bit mode stores 3.
    word = (word & ~mask) | ((uint64_t(attribute) << shift) & mask);
}

void VideoAdapter::fillAnywhere(int left, int top, int right, int bottom, uint8_t attribute) {
    ++changes;
    const Area rectangle{left, top, right, bottom};
    if (store.active() && store.area().meets(rectangle)) {
        const Area& kept = store.area();
        // Only the overlap goes to the store. With columns 100 to 500 kept, a fill of 480 to 520
        // gives it 480 to 500.
        const Area part{std::max(rectangle.left, kept.left), std::max(rectangle.top, kept.top),
                        std::min(rectangle.right, kept.right),
                        std::min(rectangle.bottom, kept.bottom)};
        beforeStoreWrite(part);
        store.fill(part, (attribute & 1) != 0);
        if (kept.covers(rectangle)) return;
    }
    // Fills the whole rectangle, including the part the store has just taken. That does no harm,
    // as settle later overwrites the store's area with the same or newer pixels.
    fillPlane(rectangle.left, rectangle.top, rectangle.right, rectangle.bottom, attribute);
}

void VideoAdapter::fillPlane(int left, int top, int right, int bottom, uint8_t attribute) {
    // The masks below are for one bit per pixel; deeper modes go through setPixel one pixel at a
    // time.
    if (screen.mode->bitsPerPixel != 1) {
        for (int y = top; y <= bottom; ++y)
            for (int x = left; x <= right; ++x)
                setPixel(x, y, attribute);
        return;
    }
    const bool set = (attribute & 1) != 0;
    const size_t words = size_t(screen.wordsPerRow);
    uint64_t* row = plane.data() + size_t(top) * words;
    // Columns 70 to 73 lie in word 1, at bits 6 to 9 from the top: four top bits shifted right by
    // 6.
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

bool VideoAdapter::readColumns(int left, int top, int right, int bottom,
                               std::span<uint8_t> attributes) const {
    const VideoMode& mode = *screen.mode;
    // These checks also make the height at least 1, which the division below relies on.
    if (!mode.graphics || left < 0 || top < 0 || left > right || top > bottom ||
        right >= mode.width || bottom >= mode.height)
        return false;
    const size_t height = size_t(bottom - top + 1);
    // Dividing avoids a product that could overflow. Four columns of 73 rows need 292 bytes; with
    // 291 the quotient is 3 and the call fails.
    if (attributes.size() / height < size_t(right - left + 1)) return false;
    uint8_t* out = attributes.data();
    for (int x = left; x <= right; ++x, out += height) {
        // Reads from the store directly rather than settling the plane. A column only partly kept
        // is put together pixel by pixel below.
        if (store.active() && store.area().covers({x, top, x, bottom})) {
            store.readColumn(x, top, bottom, out);
            continue;
        }
        for (int y = top; y <= bottom; ++y)
            out[y - top] = store.active() && store.area().contains(x, y)
                               ? uint8_t(store.pixel(x, y))
                               : planePixel(x, y);
    }
    return true;
}

bool VideoAdapter::readColumnBits(int left, int top, int right, int bottom,
                                  std::span<ColumnBits> columns) const {
    const VideoMode& mode = *screen.mode;
    // Two 64-bit halves hold one column, and the row limit also bounds the index into rowsThrough.
    if (!mode.graphics || mode.bitsPerPixel != 1 || left < 0 || top < 0 || left > right ||
        top > bottom || right >= mode.width || bottom >= mode.height ||
        bottom - top >= ColumnStore::maxRows || columns.size() < size_t(right - left + 1))
        return false;
    const ColumnBits& rows = column_rows::rowsThrough[size_t(bottom - top)];
    for (int x = left; x <= right; ++x) {
        ColumnBits bits;
        if (store.active() && store.area().covers({x, top, x, bottom})) {
            // Given only a top row, this may bring bits from below `bottom`; the mask at the end
            // of the loop removes them.
            bits = store.columnBits(x, top);
        } else {
            for (int y = top; y <= bottom; ++y) {
                const bool kept = store.active() && store.area().contains(x, y);
                const uint64_t set = (kept ? store.pixel(x, y) : planePixel(x, y) != 0) ? 1 : 0;
                // Row r of the rectangle is bit r, counted from the lowest: row 70 is bit 6 of
                // `high`.
                const int r = y - top;
                (r < 64 ? bits.low : bits.high) |= set << (r % 64);
            }
        }
        columns[size_t(x - left)] = {bits.low & rows.low, bits.high & rows.high};
    }
    return true;
}

uint64_t* VideoAdapter::planeRow(int y) {
    // Writes through the returned pointer cannot be seen here, so the change is counted in
    // advance.
    ++changes;
    // The store would not see those writes either, so it is given up if it keeps any of this row.
    // The check covers row y alone; the pointer must not be used to write to other rows.
    if (store.active() && y >= store.area().top && y <= store.area().bottom) releaseStore();
    return plane.data() + size_t(y) * size_t(screen.wordsPerRow);
}

const uint64_t* VideoAdapter::planeRow(int y) const {
    // A reader only needs the plane up to date, so the store stays active.
    settle();
    return plane.data() + size_t(y) * size_t(screen.wordsPerRow);
}

bool VideoAdapter::holdCopy(CopyTarget& target, int left, int top, int width, int height) {
    const size_t rowBytes = (size_t(width) + 7) / 8;
    const Area source{left, top, left + width - 1, top + height - 1};
    const size_t bytes = rowBytes * size_t(height);
    // Only when the new copy covers all the bytes of the old one may the old be replaced
    // unwritten. The target stays the same, so its `holder` is already right.
    if (copy.kind == Copy::Kind::Held && copy.target == &target && !copy.inPlace &&
        store.area().covers(source) && bytes <= target.memory.size() &&
        bytes >= copy.rowBytes * size_t(copy.source.bottom - copy.source.top + 1)) {
        // The band again, into the same buffer, over the last copy's rows: the last copy is let
        // go and the new one taken in its place.
        store.takeImage(source);
        copy.source = source;
        copy.rowBytes = rowBytes;
        copy.inPlace = true;
        // The new copy is in place, so the next write has to go through beforeStoreWrite.
        quickFills = {};
        return true;
    }
    endCopy(bytes, &target);
    // On false nothing is held, and endCopy may already have let the previous copy go on the
    // strength of `bytes`, so the caller has to write the rows itself.
    if (!store.active() || !store.area().covers(source) || bytes > target.memory.size()) {
        findQuickFills();
        return false;
    }
    store.takeImage(source);
    // The change count stays 0 because only written copies are checked against it.
    copy = {Copy::Kind::Held, &target, source, rowBytes, 0, true};
    target.holder = this;
    findQuickFills();
    return true;
}

void VideoAdapter::noteCopy(CopyTarget& target, int left, int top, int width, int height) {
    // A size of 0 makes endCopy write out a held copy, even one for this same target.
    endCopy(0, &target);
    findQuickFills();
    if (screen.mode->bitsPerPixel != 1) return;
    // Comes before `changes` is read, here as in moveCopiedPixels, so that the two counts can be
    // compared.
    countStoreWrites();
    const Area source{left, top, left + width - 1, top + height - 1};
    // Any change counted after this makes moveCopiedPixels refuse the copy, since the screen may
    // no longer match the target.
    copy = {Copy::Kind::Written, &target, source, (size_t(width) + 7) / 8, changes, true};
    target.holder = this;
}

bool VideoAdapter::moveCopiedPixels(const CopyTarget& target, int left, int top) {
    const Area& kept = store.area();
    // The copy must still be in place and reach the store's top, bottom and right edges. With
    // columns 100 to 500 kept and a copy of 104 to 500, putting it back at 100 moves the store
    // left by 4.
    if (copy.kind == Copy::Kind::Held && copy.target == &target && copy.inPlace &&
        left == kept.left && top == kept.top && copy.source.top == kept.top &&
        copy.source.bottom == kept.bottom && copy.source.right == kept.right &&
        copy.source.left > left) {
        // The band moving left, as at every paper advance.
        ++changes;
        store.moveLeft(copy.source.left - left);
        // The copy stays held, but its pixels are no longer at its source.
        copy.inPlace = false;
        planeHasStore = false;
        // What findQuickFills would give for a held copy that is not in place.
        quickFills = kept;
        quickFills.left = std::max(kept.left, store.firstColumnPastImage());
        return true;
    }
    if (memoryEngine != VideoEngine::Fast || copy.target != &target ||
        copy.kind == Copy::Kind::None || screen.mode->bitsPerPixel != 1)
        return false;
    const Area& from = copy.source;
    const int pixels = from.left - left;
    // Only a move to the left on the same rows can be done by shifting. On false the caller has to
    // draw the copy itself.
    if (top != from.top || pixels <= 0) return false;
    // Runs from the destination's left edge to the source's right edge. This and `pixels` are
    // values taken now, because `from` refers into `copy`, which is cleared below.
    const Area band{left, from.top, from.right, from.bottom};
    if (copy.kind == Copy::Kind::Written) {
        countStoreWrites();
        if (changes != copy.changesWhenWritten || !ColumnStore::canKeep(band)) return false;
        if (!store.active() || store.area() != band) {
            // Settles the old band into the plane first, so that the new band is loaded from
            // current pixels.
            releaseStore();
            store.load(band, plane.data(), screen.wordsPerRow);
            planeHasStore = true;
        }
        // The rows are in the target already.
        copy.target->holder = nullptr;
        copy = {};
    } else {
        // A held copy can be shifted only if the store keeps exactly this band and nothing has
        // been written over the source.
        if (!copy.inPlace || store.area() != band) return false;
        copy.inPlace = false;
    }
    ++changes;
    store.moveLeft(pixels);
    // The shift happened in the store alone, so the plane is now behind.
    planeHasStore = false;
    findQuickFills();
    return true;
}
