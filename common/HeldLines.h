#pragma once

#include "common/LineRuns.h"
#include "platform/video/GraphicsMemory.h"
#include "platform/video/HeldDrawing.h"

#include <array>
#include <cstdint>

// Wide lines from one point to rows of one column left of it, as the pen arm is drawn from its
// pivot to its tip and erased again at every advance, held back from graphics memory: kept as
// the tip drawn last and the tips erased since (drawn the other way), and drawn, the erased ones
// first, only when something reads or writes where they lie. Erasing the line drawn last and
// drawing another are then a few instructions instead of a walk of their rows each.
class HeldLines final : public HeldDrawing {
public:
    HeldLines(GraphicsMemory& memory, LineRuns& runs) : memory(memory), runs(runs) {}
    ~HeldLines() override { memory.drawIfHeld(*this); }
    HeldLines(const HeldLines&) = delete;
    HeldLines& operator=(const HeldLines&) = delete;

    // The line from (left, leftY) to (right, rightY), set or cleared: a line that LineRuns keeps,
    // wholly on the screen of a 1-bit mode, with right > left. False, doing nothing, where it
    // cannot be held (the caller draws it).
    bool add(int left, int leftY, int right, int rightY, bool set);
    // The same for a line of the lines held that keeps them in order and lies where they do, as
    // the arm's next erase and draw are: no checks but those. False, doing nothing, for any other.
    // Any int is tested safely: the tip is worked out only for a row within the area.
    bool addToHeld(int left, int leftY, int right, int rightY, bool set) {
        if (!holding() || Fan{left, right, rightY} != fan || leftY < area.top ||
            leftY > area.bottom)
            return false;
        const int tip = leftY - rightY + tipOffset;
        if (drawn != noTip && drawn != tip) return false;
        memory.countChange();
        keep(tip, set);
        return true;
    }

    void drawHeld(const PlaneWriter& plane) override;

private:
    // The lines held share their right end and their left column.
    struct Fan {
        int left = 0, right = 0, rightY = 0;
        friend bool operator==(const Fan&, const Fan&) = default;
    };
    // Tips by their row from the right end's, 1 .. 127 (a kept line crosses fewer than 64 rows).
    static constexpr int tipOffset = 64;
    static constexpr int noTip = -1;

    bool holding() const { return drawn != noTip || erased[0] != 0 || erased[1] != 0; }
    void keep(int tip, bool set) {
        if (set == drawnSets) {
            drawn = tip;
        } else {
            drawn = noTip; // it was this tip's line or none
            erased[size_t(tip / 64)] |= uint64_t{1} << (tip % 64);
        }
    }
    void drawLine(const PlaneWriter& plane, int tip, bool set);

    GraphicsMemory& memory;
    LineRuns& runs;
    Fan fan;
    PixelArea area;                   // of every line held
    int drawn = noTip;                // the tip drawn last, after the erased ones
    bool drawnSets = false;           // it sets its pixels, the erased lines clear theirs; or
                                      // the other way round
    std::array<uint64_t, 2> erased{}; // bit t: the line to tip t is erased
};
