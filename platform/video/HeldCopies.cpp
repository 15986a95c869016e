// The copies graphics memory takes into its targets and may hold, and the moves of the band they
// allow.
#include "platform/video/CopyTarget.h"
#include "platform/video/GraphicsMemory.h"

#include <algorithm>

CopyTarget::~CopyTarget() {
    if (holder != nullptr) holder->forgetCopy(*this);
}

void CopyTarget::settle() const {
    if (holder != nullptr) holder->writeHeldCopy();
}

// Before a new copy into `target` of `bytes` bytes: a copy held for another target, or one that
// reaches further than the new one will write, is written out; one the new copy overwrites whole
// is let go.
void GraphicsMemory::endCopy(size_t bytes, const CopyTarget* target) {
    if (copy.kind == Copy::Kind::Held) {
        const size_t heldBytes = copy.rowBytes * size_t(copy.source.bottom - copy.source.top + 1);
        if (copy.target != target || heldBytes > bytes)
            writeHeldCopy();
        else
            store.forgetImage();
    }
    if (copy.target != nullptr) copy.target->holder = nullptr;
    copy = {};
}

void GraphicsMemory::writeHeldCopy() {
    if (copy.kind != Copy::Kind::Held) return;
    store.writeImageRows(copy.target->memory.data(), copy.rowBytes);
    copy.target->holder = nullptr;
    copy = {};
    findQuickFills();
}

void GraphicsMemory::forgetCopy(const CopyTarget& target) {
    if (copy.target != &target) return;
    if (copy.kind == Copy::Kind::Held) store.forgetImage();
    copy = {};
    findQuickFills();
}

bool GraphicsMemory::holdCopy(CopyTarget& target, const PixelArea& source) {
    // The last copy's own rectangle again into the same target, its pixels moved since, as the
    // band at every advance: what it was checked for holds, the image is taken where it lies.
    if (copy.kind == Copy::Kind::Held && copy.target == &target && !copy.inPlace &&
        source == copy.source && store.area().covers(source)) {
        store.takeImageAgain();
        copy.inPlace = true;
        quickFills = {};
        return true;
    }
    const int width = source.right - source.left + 1, height = source.bottom - source.top + 1;
    const size_t rowBytes = (size_t(width) + 7) / 8;
    const size_t bytes = rowBytes * size_t(height);
    if (copy.kind == Copy::Kind::Held && copy.target == &target && !copy.inPlace &&
        store.area().covers(source) && bytes <= target.memory.size() &&
        bytes >= copy.rowBytes * size_t(copy.source.bottom - copy.source.top + 1)) {
        // The band again, into the same buffer, over the last copy's rows: the last copy is let
        // go and the new one taken in its place.
        store.takeImage(source);
        copy.source = source;
        copy.rowBytes = rowBytes;
        copy.inPlace = true;
        quickFills = {};
        return true;
    }
    endCopy(bytes, &target);
    if (!store.active() || !store.area().covers(source) || bytes > target.memory.size()) {
        findQuickFills();
        return false;
    }
    store.takeImage(source);
    copy = {Copy::Kind::Held, &target, source, rowBytes, 0, true};
    target.holder = this;
    findQuickFills();
    return true;
}

void GraphicsMemory::noteCopy(CopyTarget& target, const PixelArea& source) {
    endCopy(0, &target);
    findQuickFills();
    if (shape.bitsPerPixel != 1) return;
    countStoreWrites();
    const size_t rowBytes = (size_t(source.right - source.left + 1) + 7) / 8;
    copy = {Copy::Kind::Written, &target, source, rowBytes, changes, true};
    target.holder = this;
}

bool GraphicsMemory::moveCopiedPixels(const CopyTarget& target, int left, int top) {
    const PixelArea& kept = store.area();
    if (copy.kind == Copy::Kind::Held && copy.target == &target && copy.inPlace &&
        left == kept.left && top == kept.top && copy.source.top == kept.top &&
        copy.source.bottom == kept.bottom && copy.source.right == kept.right &&
        copy.source.left > left) {
        // The band moving left, as at every paper advance.
        ++changes;
        store.moveLeft(copy.source.left - left);
        copy.inPlace = false;
        planeHasStore = false;
        quickFills = kept;
        quickFills.left = std::max(kept.left, store.firstColumnPastImage());
        return true;
    }
    if (!keepsBands || copy.target != &target || copy.kind == Copy::Kind::None ||
        shape.bitsPerPixel != 1)
        return false;
    const PixelArea& from = copy.source;
    const int pixels = from.left - left;
    if (top != from.top || pixels <= 0) return false;
    const PixelArea band{left, from.top, from.right, from.bottom};
    if (copy.kind == Copy::Kind::Written) {
        countStoreWrites();
        if (changes != copy.changesWhenWritten || !ColumnStore::canKeep(band)) return false;
        if (!store.active() || store.area() != band) {
            releaseStore();
            drawHeldOver(band); // the store takes the band's pixels from the plane
            store.load(band, plane.data(), shape.wordsPerRow());
            planeHasStore = true;
        }
        // The rows are in the target already.
        copy.target->holder = nullptr;
        copy = {};
    } else {
        if (!copy.inPlace || store.area() != band) return false;
        copy.inPlace = false;
    }
    ++changes;
    store.moveLeft(pixels);
    planeHasStore = false;
    findQuickFills();
    return true;
}
