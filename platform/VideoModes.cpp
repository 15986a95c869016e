#include "platform/VideoModes.h"

namespace {

constexpr uint8_t colourAdapters = adapterBit(AdapterKind::Cga) | adapterBit(AdapterKind::Ega) |
                                   adapterBit(AdapterKind::Mcga) | adapterBit(AdapterKind::Vga);

// Register values of the standard 16 colours at 350 lines and more (rgbRGB, brown is 20).
constexpr std::array<uint8_t, 16> standardPalette{0,  1,  2,  3,  4,  5,  20, 7,
                                                  56, 57, 58, 59, 60, 61, 62, 63};

// 200-line values: colour number, plus 16 for 8 to 15 so bit 4 carries the intensity.
constexpr uint8_t lowRes(int colour) {
    return uint8_t(colour >= 8 ? colour + 16 : colour);
}

constexpr std::array<VideoMode, 4> videoModes{{
    {textMode80x25, false, 640, 400, 0, 16, 80, 25, 16, 400, colourAdapters, standardPalette},
    {graphicsMode320x200,
     true,
     320,
     200,
     2,
     4,
     40,
     25,
     8,
     200,
     colourAdapters,
     {lowRes(0), lowRes(11), lowRes(13), lowRes(15)}},
    {graphicsMode640x200,
     true,
     640,
     200,
     1,
     2,
     80,
     25,
     8,
     200,
     colourAdapters,
     {lowRes(0), lowRes(15)}},
    {graphicsMode640x480, true, 640, 480, 4, 16, 80, 30, 16, 480, adapterBit(AdapterKind::Vga),
     standardPalette},
}};

} // namespace

const VideoMode* findVideoMode(uint8_t number) {
    for (const VideoMode& mode : videoModes)
        if (mode.number == number) return &mode;
    return nullptr;
}
