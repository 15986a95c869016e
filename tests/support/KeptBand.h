#pragma once

// The chart screen with its band kept column by column, as after a paper advance.
#include "common/DisplaySurface.h"
#include "common/RecorderState.h"
#include "platform/video/GraphicsMemory.h"
#include "support/StandaloneVideo.h"

struct KeptBand {
    KeptBand() {
        surface.selectMode(graphicsMode640x200);
        surface.fillBox(100, 60, 200, 90, 1);
        surface.captureRect(2, 56, 540, 128, buffer);
        surface.pasteRect(0, 56, buffer, PasteAction::Replace);
    }
    static constexpr PixelArea band{0, 56, 540, 128};
    StandaloneVideo standalone{AdapterKind::Vga, VideoShortcuts{}};
    GraphicsMemory& memory = standalone.video.graphicsMemory();
    DisplaySurface surface{standalone.video};
    ScrollBuffer buffer;
};
