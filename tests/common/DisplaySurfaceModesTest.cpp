// The display surface's modes and what each mode's adapter must have: mode changes, the palette,
// the cursor's limits, text output and the text size.
#include "common/DisplaySurface.h"
#include "common/ModuleError.h"
#include "support/ChartModeFixture.h"
#include "support/StandaloneVideo.h"

#include <gtest/gtest.h>
#include <utility>
#include <vector>

namespace {

// The box spans 3 to 9 inclusive both ways, so 7 x 7 = 49 pixels must survive, along with the
// palette and the cursor.
TEST_F(ChartModeTest, SelectingTheCurrentModeChangesNothing) {
    surface.fillBox(3, 3, 9, 9, 1);
    surface.setPalette(1, 4);
    surface.setCursor(5, 7);
    surface.selectMode(graphicsMode640x200);
    EXPECT_EQ(inkedPixels().size(), size_t(49));
    EXPECT_EQ(video.paletteRegister(1), 4);
    EXPECT_EQ(surface.cursorRow(), 5);
    EXPECT_EQ(surface.cursorColumn(), 7);
}

// The detour through 320x200 is needed because selecting the current mode again does nothing. The
// way back must clear the box, undo the palette change and put the cursor on row 1.
TEST_F(ChartModeTest, RealModeChangesBlankAndLoadTheDefaultPalette) {
    surface.fillBox(3, 3, 9, 9, 1);
    surface.setPalette(0, 9);
    surface.selectMode(graphicsMode320x200);
    surface.selectMode(graphicsMode640x200);
    EXPECT_TRUE(inkedPixels().empty());
    EXPECT_EQ(video.attributeColour(0), (Rgb{0, 0, 0}));
    EXPECT_EQ(video.attributeColour(1), (Rgb{255, 255, 255}));
    EXPECT_EQ(surface.cursorRow(), 1);
}

// Colours run from 0 to 15 and attributes are 0 and 1 in this two-colour mode. Colour 6 goes into
// the register as it is, but 9 is stored as 9 + 16 = 25, so the register does not simply repeat
// the colour number.
TEST_F(ChartModeTest, PaletteTakesColourNumbersAndChecksThem) {
    surface.setPalette(1, 6);
    EXPECT_EQ(video.paletteRegister(1), 6);
    EXPECT_EQ(video.attributeColour(1), (Rgb{0xAA, 0x55, 0x00})); // brown
    surface.setPalette(0, 9);
    EXPECT_EQ(video.paletteRegister(0), 25);
    EXPECT_EQ(video.attributeColour(0), (Rgb{0x55, 0x55, 0xFF}));
    for (const auto& [attribute, colour] :
         std::vector<std::pair<int, int>>{{2, 1}, {-1, 1}, {0, 16}, {1, -1}})
        EXPECT_EQ(failureOf([&, a = attribute, c = colour] { surface.setPalette(a, c); }),
                  ErrorCode::IllegalFunctionCall);
}

// Rows and columns count from 1: the corner 25, 80 is accepted, and one step beyond any of the
// four edges is refused.
TEST_F(ChartModeTest, CursorLimitsAreTheTextGrid) {
    surface.setCursor(25, 80);
    for (const auto& [row, column] :
         std::vector<std::pair<int, int>>{{0, 1}, {26, 1}, {1, 0}, {1, 81}})
        EXPECT_EQ(failureOf([&, r = row, c = column] { surface.setCursor(r, c); }),
                  ErrorCode::IllegalFunctionCall);
}

// Text row r covers pixel rows (r - 1) * 8 to r * 8 - 1, so row 23 is 176 to 183. The screen is
// inked first so that blank cells show up as cleared pixels. Scrolling belongs to the line end:
// after row 23 the cursor just moves to 24, while a line printed on 24 moves the window up 8
// pixels and leaves the cursor on 24.
TEST_F(ChartModeTest, PrintLineWritesWholeCellsAndScrollsOnlyFromTheWindowBottom) {
    surface.fillBox(0, 0, 639, 199, 1);
    surface.setCursor(23, 1);
    surface.printLine(" A ");
    EXPECT_EQ(surface.cursorRow(), 24);
    EXPECT_EQ(surface.cursorColumn(), 1);
    for (int y = 176; y < 184; ++y)
        for (int x = 0; x < 8; ++x)
            EXPECT_EQ(video.pixel(x, y), 0) << "leading blank cell " << x << "," << y;
    EXPECT_EQ(video.pixel(8 + 0, 176 + 1), 0); // the glyph's own background
    EXPECT_EQ(video.pixel(8 + 3, 176 + 0), 1); // top of the A
    // Three cells of 8 pixels end at x = 23, so this is the first pixel to the right of the text.
    EXPECT_EQ(video.pixel(24, 176), 1);        // beyond the text, untouched
    surface.printLine("B");                    // on row 24, the window's bottom: the window scrolls
    EXPECT_EQ(surface.cursorRow(), 24);
    // The top of the A was at y = 176 and is now at 176 - 8 = 168.
    EXPECT_EQ(video.pixel(8 + 3, 168), 1); // the A moved up a row
    EXPECT_EQ(video.pixel(0, 199), 1);     // row 25 is outside the window
}

// A mode the adapter lacks is refused with an error, not replaced by another. Mode 0x12 needs the
// VGA here, EGA and MCGA being refused, and mode 7 is refused on the VGA.
TEST(DisplaySurfaceModes, ModesNeedTheirAdapter) {
    struct Case {
        AdapterKind adapter;
        int mode;
        bool shown;
    };
    for (const Case& c : std::vector<Case>{{AdapterKind::Monochrome, 6, false},
                                           {AdapterKind::Cga, 6, true},
                                           {AdapterKind::Ega, 0x12, false},
                                           {AdapterKind::Mcga, 0x12, false},
                                           {AdapterKind::Vga, 0x12, true},
                                           {AdapterKind::Vga, 7, false}}) {
        StandaloneVideo standalone(c.adapter);
        VideoAdapter& video = standalone.video;
        DisplaySurface surface(video);
        // Stays true unless selectMode throws; another type of exception is not caught and fails
        // the test.
        bool shown = true;
        try {
            surface.selectMode(c.mode);
        } catch (const ModuleError& error) {
            EXPECT_EQ(error.code, ErrorCode::IllegalFunctionCall);
            shown = false;
        }
        EXPECT_EQ(shown, c.shown) << "mode " << c.mode;
    }
}

TEST(DisplaySurfaceModes, PaletteNeedsPaletteRegisters) {
    for (AdapterKind adapter : {AdapterKind::Cga, AdapterKind::Mcga}) {
        StandaloneVideo standalone(adapter);
        VideoAdapter& video = standalone.video;
        DisplaySurface surface(video);
        // Both adapters do show this mode, so the mode change stands outside the expectation and
        // the failure can come only from setPalette.
        surface.selectMode(graphicsMode640x200);
        EXPECT_THROW(surface.setPalette(0, 1), ModuleError);
    }
}

// noteScreenState remembers mode and text size, and restoreScreenState goes back to them. The
// first half restores across a mode change, the second with nothing to change.
TEST(DisplaySurfaceModes, TextSizeAndScreenStateRestore) {
    StandaloneVideo standalone;
    VideoAdapter& video = standalone.video;
    DisplaySurface surface(video);
    surface.noteScreenState(); // 80x25 text
    surface.selectMode(graphicsMode640x480);
    EXPECT_EQ(video.rows(), 30);
    // The 480 pixel rows hold 30 text rows of 16 or 60 of 8, so asking for 60 halves the cell
    // height; 43 rows are refused.
    surface.setTextSize(80, 60);
    EXPECT_EQ(video.rows(), 60);
    EXPECT_EQ(video.cellHeight(), 8);
    EXPECT_THROW(surface.setTextSize(80, 43), ModuleError);
    surface.restoreScreenState();
    EXPECT_EQ(video.mode().number, textMode80x25);
    EXPECT_EQ(video.rows(), 25);

    surface.selectMode(graphicsMode640x480);
    surface.setTextSize(80, 60);
    // Noted again with 60 rows already set, so the restore below finds mode and size as they are
    // and must not blank the screen.
    surface.noteScreenState();
    video.setPixel(5, 5, 3);
    // Moves register 3 off its default value of 3, so that the restore has something to put back.
    video.setPaletteRegister(3, 0);
    surface.restoreScreenState(); // same mode and size: content stays, palette back to default
    EXPECT_EQ(video.pixel(5, 5), 3);
    EXPECT_EQ(video.paletteRegister(3), 3);
}

} // namespace
