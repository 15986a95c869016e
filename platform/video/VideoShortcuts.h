#pragma once

// The two ways video memory is drawn faster than on the packed plane alone. Each shows the same
// pixels at every moment, and each can be turned off, so that either is compared against the
// plane alone by itself.
struct VideoShortcuts {
    // A band that moves left, and is written a column at a time, is kept column by column, and a
    // copy of it may stay held there (GraphicsMemory).
    bool keepBandInColumns = true;
    // A wide line drawn again replays the masks its rows set, kept from its first walk, instead
    // of walking its pixels (the display surface's LineRuns).
    bool replayLines = true;

    bool operator==(const VideoShortcuts&) const = default;
};

// Neither: every operation on the plane as it comes, the reference the shortcuts are held to.
inline constexpr VideoShortcuts planeAlone{false, false};

// Both, but for what the environment turns off: CHARTREC_NO_BAND_COLUMNS and
// CHARTREC_NO_LINE_REPLAY, to compare a whole run against the plane alone.
VideoShortcuts videoShortcutsFromEnvironment();
