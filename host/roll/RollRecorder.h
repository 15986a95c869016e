#pragma once

#include "host/roll/RollFacts.h"
#include "host/roll/RollStore.h"
#include "platform/video/VideoAdapter.h"

#include <array>
#include <cstdint>
#include <limits>
#include <optional>
#include <span>
#include <string>

// The pass at which the paper next advances, from the pen column `penX` at the key poll of pass
// `pass`: the pen moves one column a pass and the paper advances when it passes 539. Nothing
// when `penX` is not a pen column (535 to 539). A redraw of the panel puts the pen back to 535,
// which only postpones the advance: look again then.
std::optional<Pass> nextAdvancePass(Pass pass, float penX);

inline constexpr int rollPenHome = int(band::penHome);

// The columns 535 - step .. 534 of the band's rows into the first `step` of `columns`, the
// leftmost first, as graphics memory keeps them: the one place the roll reads the screen.
template <int step>
void readFinalColumns(const VideoAdapter& video, std::span<ColumnBits> columns) {
    // Read where the adapter keeps the band, as bits, without writing the band back.
    constexpr int lastFinal = rollPenHome - 1;
    video.graphicsMemory().readColumnBits(
        {lastFinal - step + 1, rollFirstScreenRow, lastFinal, rollFirstScreenRow + rollRows - 1},
        columns.first(size_t(step)));
}

// Collects the roll as the run goes: at the key poll that ends a pass that advanced the paper,
// the columns the advance made final are appended, with the facts to find their passes and
// times again. The host calls look() at the passes it asks for.
class RollRecorder {
public:
    // The roll's temporary file in `folder`; with `keptBlocks`, only that many of the store's
    // newest blocks are kept (RollStore::keepNewestBlocks).
    bool open(const std::string& folder, std::string& error, uint64_t keptBlocks = 0);

    // At the key poll of pass `pass`, with the module's pen column and paper step. Returns the
    // next pass it must see. A pass that advanced the paper leaves the pen at 535.
    Pass look(Pass pass, float penX, float scrollStep, const VideoAdapter& video) {
        // The paper advancing in the rhythm and at the step of the advance before, as it does
        // but for a redraw, the band kept as it was then: nothing to find out but that, at every
        // advance, without a call. The band kept as it was, the mode is the chart's still (a mode
        // set lets the band go); a failed store takes nothing.
        if (penX == float(rollPenHome) && pass == lastAdvance + passesPerAdvance &&
            scrollStep == rhythm) [[likely]] {
            if (const ColumnBits* band = video.graphicsMemory().keptColumns(finalColumns))
                [[likely]] {
                takeKept(pass, int(rhythm), band);
                return pass + passesPerAdvance;
            }
        }
        return lookOutOfRhythm(pass, penX, scrollStep, video);
    }
    void mark(Pass pass, std::string text) { kept.run.marks.push_back({pass, std::move(text)}); }
    void rateChanged(uint64_t fromSample, double samplesPerSecond) {
        kept.run.rateChanges.push_back({fromSample, samplesPerSecond});
    }
    void timeAnchored(const TimeAnchor& anchor) { kept.run.times.add(anchor); }

    const RollStore& store() const { return columns; }
    const RollFacts& facts() const { return kept; }
    RollFacts& facts() { return kept; }
    // Counts the columns taken: a viewer redraws only when it moved.
    uint64_t changeCount() const { return kept.columns; }
    bool failed() const { return !columns.failure().empty(); }

private:
    // look() for a pass that is not the next advance in rhythm: the first, one after a redraw
    // or a change of step, or none. Never inline, as RollKeeper::lookFurther.
    [[gnu::noinline]] Pass lookOutOfRhythm(Pass pass, float penX, float scrollStep,
                                           const VideoAdapter& video);
    // The columns the advance at `pass` made final, at `step`, onto the roll; the band's view
    // made again for the step.
    void take(Pass pass, int step, const VideoAdapter& video);
    // The same from the band's columns as it keeps them, the first final one at `band`: the
    // four there copied as they are (the store looks at the first `step` only).
    void takeKept(Pass pass, int step, const ColumnBits* band) {
        columns.appendRead(step, [&](std::span<ColumnBits, RollStore::maxAdvance> out) {
            // Four whole columns, one by one: a fixed count, with no call to memcpy.
            for (size_t i = 0; i < size_t(RollStore::maxAdvance); ++i)
                out[i] = band[i];
        });
        kept.columns = columns.columns();
        lastAdvance = pass;
    }
    // take() where the band is not kept as columns: read from graphics memory.
    void takeRead(Pass pass, int step, const VideoAdapter& video);

    RollStore columns;
    RollFacts kept;
    Pass lastAdvance;
    // The step of the last segment's advances; before any, no step (not even equal to itself).
    float rhythm = std::numeric_limits<float>::quiet_NaN();
    // The band's final columns at that step and those right of them, as the band keeps them.
    KeptColumnsView finalColumns;
};
