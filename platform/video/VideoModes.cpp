#include "platform/video/VideoModes.h"

#include "platform/video/Palette.h"

#include <cstddef>

namespace {

constexpr uint8_t colourAdapters = adapterBit(AdapterKind::Cga) | adapterBit(AdapterKind::Ega) |
                                   adapterBit(AdapterKind::Mcga) | adapterBit(AdapterKind::Vga);
constexpr uint8_t vgaOnly = adapterBit(AdapterKind::Vga);

// The default palette of a mode: standard colour numbers as its scan lines read them.
constexpr std::array<uint8_t, 16> palette(int scanLines, std::array<int, 16> colours) {
    std::array<uint8_t, 16> values{};
    for (std::size_t i = 0; i < values.size(); ++i)
        values[i] = standardPaletteValue(colours[i], scanLines);
    return values;
}
constexpr std::array<int, 16> allSixteen{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15};

// clang-format off
constexpr std::array<VideoMode, 4> videoModes{{
//   number               graphics width height bpp attrs cols rows cell lines adapters        default palette
    {textMode80x25,       false,   640,  400,   0,  16,   80,  25,  16,  400,  colourAdapters, palette(400, allSixteen)},
    {graphicsMode320x200, true,    320,  200,   2,  4,    40,  25,  8,   200,  colourAdapters, palette(200, {0, 11, 13, 15})},
    {graphicsMode640x200, true,    640,  200,   1,  2,    80,  25,  8,   200,  colourAdapters, palette(200, {0, 15})},
    {graphicsMode640x480, true,    640,  480,   4,  16,   80,  30,  16,  480,  vgaOnly,        palette(480, allSixteen)},
}};
// clang-format on

} // namespace

const VideoMode* findVideoMode(uint8_t number) {
    for (const VideoMode& mode : videoModes)
        if (mode.number == number) return &mode;
    return nullptr;
}
