#pragma once

// The decision rule of the line walk, written once for every walk of a line: a line of `major`
// steps along its major axis and `minor` (0 to major) across moves across with a step when its
// error term e >= 0, e starting at 4 * minor - major and growing by 4 * (minor - major) at a step
// that moves across, by 4 * minor at one that does not.
class LineWalk {
public:
    constexpr LineWalk(int major, int minor)
        : e(4 * minor - major), moving(4 * (minor - major)), staying(4 * minor) {}

    // One step along the major axis: whether the minor axis moves with it.
    constexpr bool step() {
        const bool moves = e >= 0;
        e += moves ? moving : staying;
        return moves;
    }

private:
    int e;
    int moving;
    int staying;
};
