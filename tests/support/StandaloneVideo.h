#pragma once

#include "platform/MachineHost.h"
#include "platform/video/VideoAdapter.h"

// A video adapter on its own, with a host that does nothing.
struct StandaloneVideo {
    explicit StandaloneVideo(AdapterKind kind = AdapterKind::Vga,
                             VideoShortcuts shortcuts = videoShortcutsFromEnvironment())
        : video(link, kind, shortcuts) {}
    MachineHost nobody;
    HostLink link{&nobody};
    VideoAdapter video;
};
