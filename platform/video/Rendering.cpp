// The screen as it leaves the emulated PC: attributes become the colours the palette shows.
#include "platform/video/Glyphs.h"
#include "platform/video/VideoAdapter.h"

#include <cstring>

// Writes the pixels strictly left to right and top to bottom through one advancing pointer, by one
// of three paths: a byte table for one bit per pixel, a word loop for deeper graphics modes, cells
// and glyphs for text.
void VideoAdapter::render(RgbFrame& frame) const {
    const VideoMode& mode = *screen.mode;
    frame.width = mode.width;
    frame.height = mode.height;
    // Exactly width x height x 3 bytes, and none of the loops below checks the end, so each must
    // produce exactly that many.
    frame.pixels.resize(size_t(mode.width) * size_t(mode.height) * 3);
    std::array<Rgb, 16> colours;
    for (int attribute = 0; attribute < 16; ++attribute)
        colours[attribute] = attributeColour(attribute);
    uint8_t* out = frame.pixels.data();
    const auto put = [&out](Rgb colour) {
        out[0] = colour.r;
        out[1] = colour.g;
        out[2] = colour.b;
        out += 3;
    };
    const int wordsPerRow = graphics.layout().wordsPerRow();
    if (mode.graphics && mode.bitsPerPixel == 1) {
        // The chart mode a byte at a time: the 24 output bytes of each of the 256 bytes of
        // eight pixels, made once a frame.
        std::array<std::array<uint8_t, 24>, 256> eightPixels;
        for (int byte = 0; byte < 256; ++byte)
            for (int i = 0; i < 8; ++i) {
                // Bit 7 is the leftmost pixel: byte 0x80 gives colour 1 followed by seven times
                // colour 0.
                const Rgb colour = colours[(byte >> (7 - i)) & 1];
                eightPixels[byte][i * 3] = colour.r;
                eightPixels[byte][i * 3 + 1] = colour.g;
                eightPixels[byte][i * 3 + 2] = colour.b;
            }
        const PlaneReader plane = graphics.read(graphics.layout().screen());
        for (int y = 0; y < mode.height; ++y) {
            const uint64_t* row = plane.row(y);
            // Words are unpacked whole, so a row has to fill them exactly, as 640 pixels of 1 bit
            // fill ten. Padding bits would come out as extra pixels and run past the frame.
            for (int w = 0; w < wordsPerRow; ++w)
                for (int shift = 56; shift >= 0; shift -= 8, out += 24)
                    std::memcpy(out, eightPixels[(row[w] >> shift) & 0xFF].data(), 24);
        }
        return;
    }
    if (mode.graphics) {
        // A word at a time: 64 / bits-per-pixel pixels, the leftmost in the top bits.
        const int bpp = mode.bitsPerPixel, perWord = 64 / bpp;
        // At 2 bits per pixel the mask is 3 and a word holds 32 pixels: pixel 0 is shifted down by
        // 62, pixel 31 by 0.
        const uint64_t pixelMask = (uint64_t{1} << bpp) - 1;
        const PlaneReader plane = graphics.read(graphics.layout().screen());
        for (int y = 0; y < mode.height; ++y) {
            const uint64_t* row = plane.row(y);
            for (int w = 0; w < wordsPerRow; ++w) {
                const uint64_t word = row[w];
                for (int i = 0; i < perWord; ++i)
                    put(colours[size_t((word >> (64 - bpp * (i + 1))) & pixelMask)]);
            }
        }
        return;
    }
    const int cellWidth = mode.width / screen.columns;
    const int cellHeight = mode.height / screen.rows;
    for (int y = 0; y < mode.height; ++y) {
        for (int x = 0; x < mode.width; ++x) {
            const uint16_t cell = textCell(y / cellHeight, x / cellWidth);
            const uint8_t attribute = uint8_t(cell >> 8);
            const uint8_t bits = glyphRow(uint8_t(cell), y % cellHeight, cellHeight);
            // Scales the cell's width to the glyph's 8 bits: in an 8-pixel cell, pixel 3 reads bit
            // 4.
            const bool ink = (bits >> (7 - (x % cellWidth) * 8 / cellWidth)) & 1;
            // Bit 7 of the attribute is ignored: 0x1F and 0x9F both give ink 15 on background 1.
            put(colours[ink ? (attribute & 15) : ((attribute >> 4) & 7)]);
        }
    }
}
