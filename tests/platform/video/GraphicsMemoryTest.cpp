// Graphics memory with the shortcuts against the plane alone: a band kept column by column,
// captures held there, lines replayed, under random drawing and the moves of the chart.
#include "platform/video/GraphicsMemory.h"

#include "support/KeptBand.h"
#include "support/PlaneAloneComparison.h"

#include <gtest/gtest.h>
#include <random>

namespace {

// A band that scrolls left as the chart's does, at a random place and size, with random
// drawing in and around it, random captures and pastes, and random looks at the result.
// Both shortcuts, and each by itself, are held against the plane alone.
TEST(GraphicsMemory, RandomDrawingLeavesThePixelsOfThePlaneAlone) {
    std::mt19937 random(1234);
    const auto between = [&](int low, int high) {
        return low + int(random() % unsigned(high - low + 1));
    };
    for (int round = 0; round < 24 + 12 + 12; ++round) {
        const VideoShortcuts& shortcuts =
            round < 24 ? VideoShortcuts{} : everyShortcutSetting[size_t(round - 24) / 12];
        SCOPED_TRACE(describe(shortcuts));
        PlaneAloneComparison pair(shortcuts);
        const int left = between(0, 120), right = between(left + 80, 639);
        const int top = between(0, 120), bottom = std::min(199, top + between(4, 140));
        // The pen arm as the advances move it, from its own numbers: its pivot and tip column,
        // mostly right of the band, and the colours it is erased and drawn in.
        std::mt19937 armRandom{unsigned(round)};
        const auto armBetween = [&](int low, int high) {
            return low + int(armRandom() % unsigned(high - low + 1));
        };
        const float tipX = float(std::min(right + armBetween(-8, 8), 570)), pivotX = tipX + 60;
        const float pivotY = float(armBetween(40, 160));
        const int eraseColour = armBetween(0, 1) * 10, armColour = 10 - eraseColour;
        float lastTip = pivotY;
        for (int step = 0; step < 300; ++step) {
            // Every number drawn here, before the operation runs on either side.
            const int kind = between(0, 19);
            const std::string where = " r" + std::to_string(round) + "s" + std::to_string(step);
            const float x1 = float(between(-10, 650)), y1 = float(between(-10, 210));
            const float x2 = float(between(-10, 650)), y2 = float(between(-10, 210));
            const int colour = between(0, 1) * 10;
            const int shift = between(1, 6);
            const float near = float(between(right - 12, right + 2));
            const float nearer = float(between(right - 3, right + 3));
            const float width = float(between(0, 70)), height = float(between(0, 60));
            const float toX = float(between(0, 500)), toY = float(between(0, 150));
            const auto action = PasteAction(between(0, 4));
            const int rare = between(0, 9), row = between(1, 25), column = between(1, 70);
            if (kind <= 1) {
                // The band's capture and its paste apart, with whatever comes between.
                if (rare < 5)
                    pair.both("band capture" + where, [&](Side& s) {
                        s.surface.captureRect(float(left + shift), float(top), float(right),
                                              float(bottom), *s.buffer);
                    });
                else
                    pair.both("band paste" + where, [&](Side& s) {
                        s.surface.pasteRect(float(left), float(top), *s.buffer,
                                            PasteAction::Replace);
                    });
            } else if (kind <= 4) {
                pair.both("advance" + where, [&](Side& s) {
                    s.surface.captureRect(float(left + shift), float(top), float(right),
                                          float(bottom), *s.buffer);
                    s.surface.pasteRect(float(left), float(top), *s.buffer, PasteAction::Replace);
                });
            } else if (kind <= 8) {
                // A pen column, mostly at the band's fresh end.
                const float x = kind <= 7 ? nearer : x1;
                pair.both("column" + where,
                          [&](Side& s) { s.surface.drawLine(x, y1, x, y2, colour); });
            } else if (kind == 9) {
                pair.both("box" + where,
                          [&](Side& s) { s.surface.fillBox(near, y1, nearer, y2, colour); });
            } else if (kind == 10) {
                pair.both("line" + where,
                          [&](Side& s) { s.surface.drawLine(x1, y1, x2, y2, colour); });
            } else if (kind == 11) {
                // A wide line right of the band, as the pen arm is.
                pair.both("arm" + where, [&](Side& s) {
                    s.surface.drawLine(std::min(nearer + 80, 639.0f), y1,
                                       std::min(nearer + 4, 639.0f), y2, colour);
                });
                // The arm as an advance moves it: the last tip erased, the next drawn.
                const float tip = pivotY + float(armBetween(-40, 40));
                pair.both("arm move" + where, [&](Side& s) {
                    s.surface.drawLine(pivotX, pivotY, tipX, lastTip, eraseColour);
                    s.surface.drawLine(pivotX, pivotY, tipX, tip, armColour);
                });
                lastTip = tip;
            } else if (kind == 12) {
                pair.both("capture" + where, [&](Side& s) {
                    s.surface.captureRect(x1, y1, x1 + width, y1 + height, *s.buffer);
                });
            } else if (kind == 13) {
                pair.both("paste" + where,
                          [&](Side& s) { s.surface.pasteRect(toX, toY, *s.buffer, action); });
            } else if (kind == 14) {
                pair.both("array" + where, [&](Side& s) {
                    s.surface.captureRect(x1, y1, x1 + width, y1 + height, s.array);
                    s.surface.pasteRect(toX, toY, s.array, action);
                });
            } else if (kind == 15) {
                pair.expectSameFrame();
            } else if (kind == 16) {
                pair.expectSameBuffer();
            } else if (kind == 17) {
                const int x = std::clamp(int(x1), 0, 636), y = std::clamp(int(y1), 0, 199);
                pair.expectSameColumns(x, std::min(y, int(toY)), x + 3, std::max(y, int(toY)));
            } else if (kind == 18 && rare == 0) {
                pair.both("clear" + where, [](Side& s) { s.surface.clearScreen(); });
            } else if (kind == 19 && rare == 0) {
                pair.both("text" + where, [&](Side& s) {
                    s.surface.setCursor(row, column);
                    s.surface.printLine("[ ] F B");
                });
            }
            if (testing::Test::HasFatalFailure()) return;
        }
        pair.expectSameFrame();
        pair.expectSameBuffer();
    }
}

// A capture held in graphics memory reads as its rows whatever came after it: the held rows are
// written out before the pixels they came from change, before graphics memory goes, and when
// read.
TEST(GraphicsMemory, AHeldCaptureReadsAsItsRows) {
    struct Case {
        const char* after;
        std::function<void(Side&)> then;
    };
    const auto advance = [](Side& s) {
        s.surface.captureRect(2, 56, 540, 128, *s.buffer);
        s.surface.pasteRect(0, 56, *s.buffer, PasteAction::Replace);
    };
    const std::vector<Case> cases{
        {"nothing", [](Side&) {}},
        {"the paste",
         [&](Side& s) { s.surface.pasteRect(0, 56, *s.buffer, PasteAction::Replace); }},
        {"the paste and the strip",
         [&](Side& s) {
             s.surface.pasteRect(0, 56, *s.buffer, PasteAction::Replace);
             s.surface.fillBox(535, 56, 540, 128, 10);
         }},
        {"a column at the band's fresh end, then the paste",
         [](Side& s) {
             s.surface.drawLine(538, 56, 538, 128, 1);
             s.surface.pasteRect(0, 56, *s.buffer, PasteAction::Replace);
         }},
        {"a column at the band's fresh end, then one in its middle",
         [](Side& s) {
             s.surface.drawLine(538, 56, 538, 128, 1);
             s.surface.drawLine(300, 56, 300, 128, 0);
         }},
        {"a column in the middle of the band",
         [](Side& s) { s.surface.drawLine(300, 56, 300, 128, 0); }},
        {"a second paste after the strip",
         [&](Side& s) {
             s.surface.pasteRect(0, 56, *s.buffer, PasteAction::Replace);
             s.surface.fillBox(535, 56, 540, 128, 10);
             s.surface.pasteRect(0, 56, *s.buffer, PasteAction::Replace);
         }},
        {"a line across the band", [](Side& s) { s.surface.drawLine(0, 50, 639, 140, 1); }},
        {"a capture into another buffer",
         [](Side& s) {
             ScrollBuffer other;
             s.surface.captureRect(4, 56, 540, 128, other);
             s.surface.pasteRect(0, 56, other, PasteAction::Replace);
         }},
        {"a smaller capture into the same buffer",
         [](Side& s) { s.surface.captureRect(10, 60, 100, 70, *s.buffer); }},
        {"a clear", [](Side& s) { s.surface.clearScreen(); }},
        {"a mode change", [](Side& s) { s.surface.selectMode(graphicsMode640x480); }},
        {"a frame",
         [](Side& s) {
             RgbFrame frame;
             s.video.render(frame);
             s.surface.fillBox(0, 56, 540, 128, 0);
         }},
    };
    for (const Case& c : cases) {
        PlaneAloneComparison pair;
        pair.both("draw", [&](Side& s) {
            for (int x = 0; x < 640; x += 3)
                s.surface.drawLine(float(x), 40, float(x) + 30, 150, x % 2);
            advance(s); // the band is kept column by column from here on
            for (float x = 535; x <= 539; ++x)
                s.surface.drawLine(x, 60, x, 60 + x - 500, 0);
            s.surface.captureRect(2, 56, 540, 128, *s.buffer); // held
        });
        pair.both(c.after, c.then);
        pair.expectSameBuffer();
        pair.expectSameFrame();
        if (testing::Test::HasFatalFailure()) return;
    }
    // Graphics memory goes first: the buffer keeps its rows.
    const auto heldAtTheEnd = [&](Side& s, ScrollBuffer& other) {
        s.surface.fillBox(100, 60, 200, 90, 1);
        advance(s);
        s.surface.captureRect(2, 56, 540, 128, other);
        s.surface.pasteRect(0, 56, other, PasteAction::Replace);
        s.surface.fillBox(535, 56, 540, 128, 10);
        s.surface.captureRect(2, 56, 540, 128, *s.buffer);
    };
    ScrollBuffer plainOther, fastOther;
    Side reference(planeAlone);
    heldAtTheEnd(reference, plainOther);
    auto gone = std::make_unique<Side>(VideoShortcuts{});
    heldAtTheEnd(*gone, fastOther);
    const std::unique_ptr<ScrollBuffer> kept = std::move(gone->buffer);
    gone.reset();
    // std::equal, not the ranges one: the web build's library has no ranges algorithms.
    const auto same = [](auto a, auto b) {
        return std::equal(a.begin(), a.end(), b.begin(), b.end());
    };
    EXPECT_TRUE(same(kept->words(), reference.buffer->words()));
    EXPECT_TRUE(same(fastOther.words(), plainOther.words()));
}

TEST(GraphicsMemory, ColumnReadsNeedAnAreaOnTheScreenAndRoomForIt) {
    StandaloneVideo standalone(AdapterKind::Vga, VideoShortcuts{});
    VideoAdapter& video = standalone.video;
    const GraphicsMemory& memory = video.graphicsMemory();
    std::vector<uint8_t> room(73 * 4);
    video.setMode(textMode80x25);
    EXPECT_FALSE(memory.readColumns({531, 56, 534, 128}, room));
    video.setMode(graphicsMode640x200);
    EXPECT_TRUE(memory.readColumns({531, 56, 534, 128}, room));
    EXPECT_FALSE(memory.readColumns({531, 56, 534, 129}, room)); // one row more than there is room
    EXPECT_FALSE(memory.readColumns({637, 0, 640, 10}, room));
    EXPECT_FALSE(memory.readColumns({10, -1, 12, 5}, room));
    EXPECT_FALSE(memory.readColumns({12, 0, 10, 5}, room));
}

bool inked(const uint64_t* row, int x) {
    return (row[x / 64] >> (63 - x % 64)) & 1;
}

TEST(GraphicsMemory, AReadShowsWhatTheStoreKeepsAndLeavesItKept) {
    KeptBand chart;
    ASSERT_EQ(chart.memory.keptBand(), KeptBand::band);
    chart.memory.fillColumn(300, 56, 128, 1); // into the store alone
    const PlaneReader column = chart.memory.read({300, 56, 300, 128});
    for (int y = 56; y <= 128; ++y)
        EXPECT_TRUE(inked(column.row(y), 300)) << y;
    EXPECT_EQ(chart.memory.keptBand(), KeptBand::band);
}

// A write that meets the band lets it go, its pixels back in the plane; one that does not leaves
// it kept. Either counts a change.
TEST(GraphicsMemory, AWriteLetsGoOfTheBandWhereItMeetsIt) {
    for (const auto& [area, keeps] : {std::pair{PixelArea{0, 0, 639, 55}, true},
                                      std::pair{PixelArea{540, 128, 600, 150}, false},
                                      std::pair{PixelArea{0, 129, 639, 199}, true}}) {
        KeptBand chart;
        chart.memory.fillColumn(150, 56, 128, 0);
        const uint64_t before = chart.memory.changeCount();
        const PlaneWriter pixels = chart.memory.write(area);
        pixels.at(area.right, area.bottom).apply(true, uint64_t{1} << (63 - area.right % 64));
        EXPECT_NE(chart.memory.changeCount(), before);
        EXPECT_EQ(chart.memory.keptBand(), keeps ? KeptBand::band : PixelArea{});
        EXPECT_EQ(chart.memory.pixel(area.right, area.bottom), 1);
        EXPECT_EQ(chart.memory.pixel(120, 70), 1);
        EXPECT_EQ(chart.memory.pixel(150, 70), 0);
    }
}

#if !defined(NDEBUG) && GTEST_HAS_DEATH_TEST
// A debug build stops a store outside the rows of a write's area or the words that hold its
// pixels; a two-word store may reach one word past them (the next row's first, or the guard word
// after the last row) when it leaves that word as it was.
TEST(GraphicsMemoryDeathTest, ADebugBuildStopsAStoreOutsideTheWritesArea) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    StandaloneVideo standalone;
    standalone.video.setMode(graphicsMode640x200);
    GraphicsMemory& memory = standalone.video.graphicsMemory();
    const PlaneWriter line = memory.write({100, 30, 180, 30}); // words 1 and 2 of row 30
    EXPECT_DEATH(line.at(100, 31).apply(true, 1), "outside the write's area");
    EXPECT_DEATH(line.at(180, 30).applyPair<true>({1, 1}), "outside the write's area");
    EXPECT_DEATH((line.at(100, 30) + 2)[0] = 1, "outside the write's area");
    line.at(180, 30).applyPair<true>({1, 0});
    const PlaneWriter corner = memory.write({600, 199, 639, 199});
    corner.at(639, 199).applyPair<true>({1, 0});
    EXPECT_EQ(memory.pixel(639, 199), 1);
    EXPECT_EQ(memory.pixel(191, 30), 1);
}
#endif

} // namespace
