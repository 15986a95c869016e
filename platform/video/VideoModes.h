#pragma once

#include <array>
#include <cstdint>

// The kinds of display adapter the emulated PC can carry; each mode names the ones that show it.
enum class AdapterKind : uint8_t { Monochrome, Cga, Ega, Mcga, Vga };

constexpr uint8_t adapterBit(AdapterKind kind) {
    return uint8_t(1u << static_cast<unsigned>(kind));
}

struct VideoMode {
    uint8_t number; // BIOS mode number
    bool graphics;  // false: a text mode with a character-cell buffer
    int width;      // pixels; for a text mode, the size it is shown at
    int height;
    int bitsPerPixel; // graphics modes: 1, 2 or 4 bits of attribute per pixel
    int attributes;   // distinct attributes a pixel or cell colour can hold
    int columns;      // text grid right after the mode is set
    int rows;
    int cellHeight;                         // 8 or 16 pixel rows per character cell
    int scanLines;                          // 200-line modes read palette bit 4 as intensity
    uint8_t adapters;                       // adapterBit() of every adapter that can show the mode
    std::array<uint8_t, 16> defaultPalette; // palette register values loaded by a mode set
};

// The BIOS modes this adapter knows, or nullptr.
const VideoMode* findVideoMode(uint8_t number);

inline constexpr uint8_t textMode80x25 = 0x03;
inline constexpr uint8_t graphicsMode320x200 = 0x04;
inline constexpr uint8_t graphicsMode640x200 = 0x06;
inline constexpr uint8_t graphicsMode640x480 = 0x12;
