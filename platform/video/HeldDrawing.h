#pragma once

#include "platform/video/PlaneView.h"

// Drawing that whoever draws holds back from graphics memory until something there needs it:
// graphics memory has it drawn first wherever its area is read or written, as it settles the
// kept band, so that nothing can see the plane without it.
class HeldDrawing {
public:
    virtual ~HeldDrawing() = default;
    // Draws everything held into the plane, within the area it was held over, and holds nothing
    // from then on.
    virtual void drawHeld(const PlaneWriter& plane) = 0;
};
