/*
 * Turns a graphics screen back into text cells by exact match. The constructor builds, for each
 * cell height, a map from a glyph's dots to its character; read collects each cell's dots pixel by
 * pixel and looks them up, giving up at the first cell that fails.
 */
#include "host/frontend/ScreenText.h"

#include "platform/video/Glyphs.h"

namespace {

constexpr int cellWidth = 8;

} // namespace

ScreenTextReader::ScreenTextReader() {
    for (const int height : {8, 16}) {
        auto& byDots = glyphs[height];
        // Where glyphs look alike (the blanks 0, 32 and 255), printable ASCII is read.
        const auto add = [&](int character) {
            Dots dots{};
            for (int row = 0; row < height; ++row)
                dots[size_t(row)] = glyphRow(uint8_t(character), row, height);
            // emplace keeps the entry already there, so the order of the two loops below decides
            // between equal glyphs: 32 is added before 0 and 255.
            byDots.emplace(dots, uint8_t(character));
        };
        for (int character = 32; character < 127; ++character)
            add(character);
        for (int character = 0; character < 256; ++character)
            add(character);
    }
}

bool ScreenTextReader::read(const VideoAdapter& video, std::vector<uint16_t>& cells) const {
    const VideoMode& mode = video.mode();
    const auto found = glyphs.find(video.cellHeight());
    if (!mode.graphics || found == glyphs.end() || video.columns() * cellWidth != mode.width)
        return false;
    const int height = video.cellHeight();
    cells.resize(size_t(video.columns()) * size_t(video.rows()));
    for (int row = 0; row < video.rows(); ++row)
        for (int column = 0; column < video.columns(); ++column) {
            Dots dots{};
            uint8_t ink = 0;
            for (int y = 0; y < height; ++y) {
                const int top = row * height + y;
                // Where the last row of cells hangs below the picture, its missing lines count as
                // blank.
                if (top >= mode.height) break;
                for (int x = 0; x < cellWidth; ++x) {
                    const uint8_t attribute = video.pixel(column * cellWidth + x, top);
                    if (attribute == 0) continue;
                    if (ink != 0 && attribute != ink) return false;
                    ink = attribute;
                    dots[size_t(y)] |= uint8_t(0x80 >> x);
                }
            }
            const auto character = found->second.find(dots);
            if (character == found->second.end()) return false;
            // A blank cell has found no ink, so it becomes 0x0020.
            cells[size_t(row) * size_t(video.columns()) + size_t(column)] =
                uint16_t(ink << 8 | character->second);
        }
    return true;
}
