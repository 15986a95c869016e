// The column store against a picture of what it should show, pixel by pixel: loads and write
// backs of areas up to 128 rows, column reads at the area's edges, the window that slides along
// its slots and back to their start, and an image held across the moves and writes the chart
// makes.
#include "platform/video/ColumnStore.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <random>
#include <string>
#include <vector>

namespace {

// A 640x200 1-bit plane, 10 words a row, with the word after the last row that bit walks load.
struct Plane {
    static constexpr int wordsPerRow = 10;
    std::vector<uint64_t> words = std::vector<uint64_t>(wordsPerRow * 200 + 2, 0);

    bool pixel(int x, int y) const {
        return (words[size_t(y * wordsPerRow + x / 64)] >> (63 - x % 64)) & 1;
    }
    void set(int x, int y, bool ink) {
        const uint64_t bit = uint64_t{1} << (63 - x % 64);
        uint64_t& word = words[size_t(y * wordsPerRow + x / 64)];
        word = ink ? (word | bit) : (word & ~bit);
    }
};

// A store of `area` and the picture it should show, changed alike.
class ColumnStoreTest : public ::testing::Test {
protected:
    void load(const PixelArea& kept) {
        area = kept;
        for (int y = 0; y < 200; ++y)
            for (int x = 0; x < 640; ++x)
                plane.set(x, y, random() % 3 == 0);
        store.load(area, plane.words.data(), Plane::wordsPerRow);
        picture = plane;
    }
    void fill(const PixelArea& rectangle, bool ink) {
        store.fill(rectangle, ink);
        paint(rectangle, ink);
    }
    void fillColumn(int x, int top, int bottom, bool ink) {
        store.fillColumn(x, top, bottom, ink);
        paint({x, top, x, bottom}, ink);
    }
    void paint(const PixelArea& rectangle, bool ink) {
        for (int y = rectangle.top; y <= rectangle.bottom; ++y)
            for (int x = rectangle.left; x <= rectangle.right; ++x)
                picture.set(x, y, ink);
    }
    // Random boxes and columns within columns left .. right of the area.
    void scribble(int left, int right) {
        for (int i = 0; i < 6; ++i) {
            const int x = left + int(random() % unsigned(right - left + 1));
            const int top = area.top + int(random() % unsigned(area.bottom - area.top + 1));
            const int bottom = top + int(random() % unsigned(area.bottom - top + 1));
            if (i % 2 == 0)
                fillColumn(x, top, bottom, random() % 2 == 0);
            else
                fill({x, top, std::min(right, x + int(random() % 9)), bottom}, random() % 2 == 0);
        }
    }
    void moveLeft(int pixels) {
        store.moveLeft(pixels);
        const Plane before = picture;
        for (int y = area.top; y <= area.bottom; ++y)
            for (int x = area.left; x <= area.right - pixels; ++x)
                picture.set(x, y, before.pixel(x + pixels, y));
    }
    // The rows the store's image would be, packed as the capture format packs them.
    std::vector<uint8_t> rowsOf(const PixelArea& image, size_t rowBytes) const {
        std::vector<uint8_t> bytes(rowBytes * size_t(image.bottom - image.top + 1), 0);
        for (int y = image.top; y <= image.bottom; ++y)
            for (int x = image.left; x <= image.right; ++x)
                if (picture.pixel(x, y))
                    bytes[size_t(y - image.top) * rowBytes + size_t(x - image.left) / 8] |=
                        uint8_t(0x80 >> ((x - image.left) % 8));
        return bytes;
    }
    void expectThePicture(const std::string& when) {
        for (int y = area.top; y <= area.bottom; ++y)
            for (int x = area.left; x <= area.right; ++x)
                ASSERT_EQ(store.pixel(x, y), picture.pixel(x, y)) << x << "," << y << " " << when;
        // Written back, the area's pixels and nothing else change.
        Plane back = plane;
        store.writeTo(back.words.data(), Plane::wordsPerRow);
        for (int y = 0; y < 200; ++y)
            for (int x = 0; x < 640; ++x)
                ASSERT_EQ(back.pixel(x, y),
                          area.contains(x, y) ? picture.pixel(x, y) : plane.pixel(x, y))
                    << x << "," << y << " written back " << when;
    }

    std::mt19937 random{97};
    PixelArea area;
    Plane plane, picture;
    ColumnStore store;
};

TEST_F(ColumnStoreTest, AreasOfUpTo128RowsKeepTheirPixelsAndWriteThemBack) {
    for (const PixelArea& kept :
         {PixelArea{0, 56, 540, 128}, PixelArea{0, 0, 639, 63}, PixelArea{0, 0, 639, 64},
          PixelArea{17, 3, 80, 102}, PixelArea{3, 10, 600, 137}}) {
        const std::string where = std::to_string(kept.left) + "," + std::to_string(kept.top) +
                                  " .. " + std::to_string(kept.right) + "," +
                                  std::to_string(kept.bottom);
        load(kept);
        expectThePicture("loaded " + where);
        scribble(kept.left, kept.right);
        fillColumn(kept.left, kept.top, kept.bottom, true);
        fill({kept.right - 2, kept.top, kept.right, kept.bottom}, false);
        expectThePicture("written " + where);
        if (HasFatalFailure()) return;
    }
}

TEST_F(ColumnStoreTest, ColumnsReadAtTheAreasEdges) {
    load({5, 20, 300, 147}); // 128 rows: both words of every column
    scribble(5, 300);
    for (const int x : {5, 6, 299, 300})
        for (const auto& [top, bottom] : std::vector<std::pair<int, int>>{{20, 20},
                                                                          {20, 147},
                                                                          {147, 147},
                                                                          {83, 84},
                                                                          {20, 83},
                                                                          {84, 147},
                                                                          {60, 75},
                                                                          {77, 90}}) {
            const std::string where = std::to_string(x) + " rows " + std::to_string(top) + " .. " +
                                      std::to_string(bottom);
            std::vector<uint8_t> attributes(size_t(bottom - top + 1), 0xFF);
            store.readColumn(x, top, bottom, attributes.data());
            const ColumnBits bits = store.columnBits(x, top);
            for (int y = top; y <= bottom; ++y) {
                const int r = y - top;
                ASSERT_EQ(attributes[size_t(r)], picture.pixel(x, y) ? 1 : 0) << where;
                ASSERT_EQ(((r < 64 ? bits.low : bits.high) >> (r % 64)) & 1,
                          picture.pixel(x, y) ? 1u : 0u)
                    << where << " as bits";
            }
            // A run of columns from x to the area's right edge, up to three, masked at bottom.
            const int count = std::min(3, 301 - x);
            std::vector<ColumnBits> run(static_cast<size_t>(count));
            store.copyColumnBits(x, top, count, column_rows::rowsThrough[size_t(bottom - top)],
                                 run.data());
            for (int c = 0; c < count; ++c)
                for (int r = 0; r < 128; ++r) {
                    const ColumnBits& column = run[size_t(c)];
                    const bool set = top + r <= bottom && picture.pixel(x + c, top + r);
                    ASSERT_EQ(((r < 64 ? column.low : column.high) >> (r % 64)) & 1, set ? 1u : 0u)
                        << where << " run column " << c << " row " << r;
                }
        }
}

// The chart's advances: the band's image taken, the band moved left under it, the fresh columns
// at its right end written. The window goes back to the start of its slots every four hundred
// advances or so, with the image held across each return.
TEST_F(ColumnStoreTest, TheWindowSlidesBackToItsStartAfterManyMovesWithTheImageHeld) {
    load({0, 56, 540, 128});
    for (int advance = 0; advance < 1500; ++advance) {
        const int shift = 1 + int(random() % 6);
        const PixelArea image{area.left + shift, area.top, area.right, area.bottom};
        const size_t rowBytes = size_t(image.right - image.left + 8) / 8;
        const std::vector<uint8_t> expected = rowsOf(image, rowBytes);
        store.takeImage(image);
        moveLeft(shift);
        const int fresh = store.firstColumnPastImage();
        ASSERT_FALSE(store.writeWouldChangeImage(fresh, area.right));
        ASSERT_TRUE(store.writeWouldChangeImage(fresh - 1, fresh - 1));
        scribble(fresh, area.right);
        std::vector<uint8_t> rows(expected.size());
        store.writeImageRows(rows.data(), rowBytes);
        ASSERT_EQ(rows, expected) << "advance " << advance;
        if (advance % 150 == 0) expectThePicture("after advance " + std::to_string(advance));
        if (HasFatalFailure()) return;
    }
    expectThePicture("at the end");
}

// The image's last eight columns are copied aside when it is taken: writing them, and the columns
// right of the image, leaves it whole.
TEST_F(ColumnStoreTest, AnImageHeldAcrossWritesToItsTailColumnsStaysWhole) {
    for (const int width : {5, 8, 9, 100, 539}) {
        load({0, 56, 540, 128});
        const PixelArea image{area.right - width + 1 - 1, area.top + 3, area.right - 1,
                              area.bottom - 2};
        const size_t rowBytes = (size_t(width) + 7) / 8;
        const std::vector<uint8_t> expected = rowsOf(image, rowBytes);
        store.takeImage(image);
        const int tail = store.firstColumnPastImage();
        EXPECT_EQ(tail, image.left + std::max(0, width - ColumnStore::imageTailColumns));
        EXPECT_FALSE(store.writeWouldChangeImage(tail, area.right));
        scribble(tail, area.right);
        fill({tail, area.top, area.right, area.bottom}, true);
        std::vector<uint8_t> rows(expected.size());
        store.writeImageRows(rows.data(), rowBytes);
        EXPECT_EQ(rows, expected) << "an image " << width << " wide";
    }
}

// Rows of any width, from an image anywhere in a tall area: each row's spare low bits clear even
// with ink right of the image, and no byte written between the rows or after the last.
TEST_F(ColumnStoreTest, ImageRowsAreWrittenWithTheirSpareBitsClear) {
    load({10, 0, 639, 99});
    for (const PixelArea& image :
         {PixelArea{10, 0, 10, 0}, PixelArea{20, 50, 26, 90}, PixelArea{30, 60, 42, 99},
          PixelArea{64, 0, 127, 63}, PixelArea{100, 63, 164, 64}, PixelArea{11, 40, 549, 99}}) {
        const size_t used = size_t(image.right - image.left + 8) / 8, rowBytes = used + 3;
        const size_t rows = size_t(image.bottom - image.top + 1);
        const std::vector<uint8_t> expected = rowsOf(image, rowBytes);
        std::vector<uint8_t> bytes(rowBytes * rows + 8, 0xA5);
        store.takeImage(image);
        store.writeImageRows(bytes.data(), rowBytes);
        for (size_t i = 0; i < bytes.size(); ++i) {
            const bool inRow = i < rowBytes * rows && i % rowBytes < used;
            ASSERT_EQ(bytes[i], inRow ? expected[i] : 0xA5)
                << "byte " << i << " of an image " << used << " bytes wide";
        }
    }
}

} // namespace
