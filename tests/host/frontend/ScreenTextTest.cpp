/*
 * Checks that ScreenTextReader gets characters and colours back from the dots of a graphics
 * screen, and refuses a screen that holds anything else. SuiteScreen draws through the adapter's
 * teletype output. The reader then fills one 16-bit cell for each character position, row by row,
 * with the character in the low byte and its colour in the high byte.
 */
#include "host/frontend/ScreenText.h"

#include "support/StandaloneVideo.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

// The suite's screen: 640x480 with the 8x8 characters, 80x60.
struct SuiteScreen : StandaloneVideo {
    // The mode has to be set before the font is loaded, because setting it brings back the 16-dot
    // characters and with them 30 rows instead of 60.
    SuiteScreen() {
        EXPECT_TRUE(video.setMode(graphicsMode640x480));
        EXPECT_TRUE(video.loadGraphicsFont8x8());
    }
    void write(const std::string& text) {
        for (const char c : text)
            video.teletype(uint8_t(c));
    }
    std::string row(const std::vector<uint16_t>& cells, int index) const {
        std::string text;
        for (int column = 0; column < video.columns(); ++column)
            text += char(cells[size_t(index * video.columns() + column)] & 0xFF);
        // On a blank row find_last_not_of returns npos, and npos + 1 wraps to 0, so the result is
        // an empty string.
        return text.substr(0, text.find_last_not_of(' ') + 1);
    }
};

TEST(ScreenText, ReadsBiosTextOnAGraphicsScreenBack) {
    SuiteScreen screen;
    const ScreenTextReader reader;
    screen.write("Illegal function call in module CHARTREC\r\n\r\nHit any key: ~{|}");
    std::vector<uint16_t> cells;
    ASSERT_TRUE(reader.read(screen.video, cells));
    ASSERT_EQ(cells.size(), size_t(80 * 60));
    EXPECT_EQ(screen.row(cells, 0), "Illegal function call in module CHARTREC");
    EXPECT_EQ(screen.row(cells, 1), "");
    EXPECT_EQ(screen.row(cells, 2), "Hit any key: ~{|}");
    // In the attribute BIOS output draws with, the brightest.
    EXPECT_EQ(cells[0] >> 8, 15);
    // Row 2, column 30, beyond the 17 characters written on that row.
    EXPECT_EQ(cells[80 * 2 + 30] >> 8, 0) << "a blank cell has no ink";

    // The same at the 30 rows of 16-dot characters the mode starts with.
    SuiteScreen tall;
    // Setting the mode again undoes the 8x8 font that the constructor loaded.
    ASSERT_TRUE(tall.video.setMode(graphicsMode640x480));
    tall.write("at 16 rows");
    ASSERT_TRUE(reader.read(tall.video, cells));
    EXPECT_EQ(tall.row(cells, 0), "at 16 rows");
}

TEST(ScreenText, AnythingButCharactersIsAPicture) {
    struct Case {
        const char* what;
        void (*spoil)(VideoAdapter&);
    };
    // The A fills the cell of dots 0 to 7 each way. The dots at (7, 0) and (1, 2) fall inside that
    // cell, the one at (300, 300) in the empty cell at column 37, row 37.
    const std::vector<Case> cases{
        {"a dot beside a glyph", [](VideoAdapter& video) { video.setPixel(7, 0, 15); }},
        {"a lone dot", [](VideoAdapter& video) { video.setPixel(300, 300, 2); }},
        {"a glyph in two colours", [](VideoAdapter& video) { video.setPixel(1, 2, 3); }},
    };
    const ScreenTextReader reader;
    std::vector<uint16_t> cells;
    for (const auto& [what, spoil] : cases) {
        SuiteScreen screen;
        screen.write("A");
        // Reading once before the dot is set shows that the dot alone causes the refusal.
        ASSERT_TRUE(reader.read(screen.video, cells)) << what;
        spoil(screen.video);
        EXPECT_FALSE(reader.read(screen.video, cells)) << what;
    }
    StandaloneVideo text;
    ASSERT_TRUE(text.video.setMode(textMode80x25));
    EXPECT_FALSE(reader.read(text.video, cells)) << "a text mode has cells of its own";
}

} // namespace
