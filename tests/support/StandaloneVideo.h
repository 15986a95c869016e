#pragma once

#include "platform/MachineHost.h"
#include "platform/video/VideoAdapter.h"

#include <ostream>

// A video adapter on its own, with a host that does nothing.
struct StandaloneVideo {
    explicit StandaloneVideo(AdapterKind kind = AdapterKind::Vga,
                             VideoShortcuts shortcuts = videoShortcutsFromEnvironment())
        : video(link, kind, shortcuts) {}
    MachineHost nobody;
    HostLink link{&nobody};
    VideoAdapter video;
};

// How a test's failure shows an area.
inline void PrintTo(const PixelArea& area, std::ostream* out) {
    *out << "(" << area.left << "," << area.top << ") .. (" << area.right << "," << area.bottom
         << ")";
}
