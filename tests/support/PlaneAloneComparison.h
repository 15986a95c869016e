#pragma once

// The video shortcuts held against the plane alone: the same operations on a surface that takes
// them and on one that does not must leave the same pixels, the same capture bytes and the same
// column reads at every moment anyone looks.
#include "common/DisplaySurface.h"
#include "common/ModuleError.h"
#include "common/RecorderState.h"
#include "support/StandaloneVideo.h"

#include <algorithm>
#include <array>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <optional>
#include <string>
#include <vector>

// Each shortcut by itself, and both.
inline constexpr std::array<VideoShortcuts, 3> everyShortcutSetting{{
    {.keepBandInColumns = true, .replayLines = false},
    {.keepBandInColumns = false, .replayLines = true},
    {.keepBandInColumns = true, .replayLines = true},
}};

inline std::string describe(const VideoShortcuts& shortcuts) {
    return std::string(shortcuts.keepBandInColumns ? "band in columns" : "band in the plane") +
           (shortcuts.replayLines ? ", lines replayed" : ", lines walked");
}

// A surface in the chart mode, with a capture buffer whose rows may be held and a plain array.
struct Side {
    explicit Side(VideoShortcuts shortcuts) : standalone(AdapterKind::Vga, shortcuts) {
        surface.selectMode(graphicsMode640x200);
    }
    StandaloneVideo standalone;
    VideoAdapter& video = standalone.video;
    DisplaySurface surface{video};
    std::unique_ptr<ScrollBuffer> buffer = std::make_unique<ScrollBuffer>();
    std::array<uint16_t, 2501> array{};
};

// A side on the plane alone (`plain`) and one with the shortcuts (`fast`).
class PlaneAloneComparison {
public:
    explicit PlaneAloneComparison(VideoShortcuts shortcuts = {})
        : plain(planeAlone), fast(shortcuts) {}

    Side plain, fast;

    // The operation on both; both must fail alike or not at all.
    void both(const std::string& what, const std::function<void(Side&)>& operation) {
        const std::optional<ErrorCode> plainError = run(plain, operation);
        const std::optional<ErrorCode> fastError = run(fast, operation);
        ASSERT_EQ(plainError, fastError) << what;
        log.push_back(what);
    }

    // Every pixel, as a frame, and whether the fast side said the screen may have changed.
    void expectSameFrame() {
        RgbFrame plainFrame, fastFrame;
        plain.video.render(plainFrame);
        fast.video.render(fastFrame);
        ASSERT_EQ(plainFrame.pixels.size(), fastFrame.pixels.size());
        for (size_t i = 0; i < plainFrame.pixels.size(); i += 3)
            ASSERT_TRUE(
                std::equal(&plainFrame.pixels[i], &plainFrame.pixels[i] + 3, &fastFrame.pixels[i]))
                << "pixel " << (i / 3) % size_t(plainFrame.width) << ","
                << (i / 3) / size_t(plainFrame.width) << " after " << history();
        if (fastFrame.pixels != lastFrame) {
            ASSERT_NE(fast.video.changeCount(), lastChangeCount)
                << "the screen changed unannounced after " << history();
        }
        lastFrame = fastFrame.pixels;
        lastChangeCount = fast.video.changeCount();
    }

    void expectSameBuffer() {
        const auto plainWords = plain.buffer->words();
        const auto fastWords = fast.buffer->words();
        for (size_t i = 0; i < plainWords.size(); ++i)
            ASSERT_EQ(plainWords[i], fastWords[i]) << "word " << i << " after " << history();
    }

    void expectSameColumns(int left, int top, int right, int bottom) {
        std::vector<uint8_t> plainColumns(size_t((right - left + 1) * (bottom - top + 1)));
        std::vector<uint8_t> fastColumns(plainColumns.size());
        ASSERT_TRUE(
            plain.video.graphicsMemory().readColumns({left, top, right, bottom}, plainColumns));
        ASSERT_TRUE(
            fast.video.graphicsMemory().readColumns({left, top, right, bottom}, fastColumns));
        ASSERT_EQ(plainColumns, fastColumns) << history();
        // The same columns as bits (up to 128 rows), from where each side keeps them.
        const bool asBits = bottom - top < 128;
        std::vector<ColumnBits> plainBits(size_t(right - left + 1)), fastBits(plainBits.size());
        EXPECT_EQ(
            plain.video.graphicsMemory().readColumnBits({left, top, right, bottom}, plainBits),
            asBits);
        EXPECT_EQ(fast.video.graphicsMemory().readColumnBits({left, top, right, bottom}, fastBits),
                  asBits);
        size_t i = 0;
        for (int x = left; x <= right; ++x)
            for (int y = top; y <= bottom; ++y, ++i) {
                const int r = y - top;
                const ColumnBits& bits = fastBits[size_t(x - left)];
                const auto bit = ((r < 64 ? bits.low : bits.high) >> (r % 64)) & 1;
                if (asBits) {
                    ASSERT_EQ(fastColumns[i], bit) << x << "," << y << " as a bit";
                }
                const ColumnBits& plainColumn = plainBits[size_t(x - left)];
                ASSERT_TRUE(plainColumn.low == bits.low && plainColumn.high == bits.high) << x;
                ASSERT_EQ(fastColumns[i], fast.video.pixel(x, y)) << x << "," << y;
            }
    }

    std::string history() const {
        std::string text;
        for (size_t i = log.size() > 12 ? log.size() - 12 : 0; i < log.size(); ++i)
            text += log[i] + "; ";
        return text;
    }

private:
    static std::optional<ErrorCode> run(Side& side, const std::function<void(Side&)>& operation) {
        try {
            operation(side);
        } catch (const ModuleError& error) {
            return error.code;
        }
        return std::nullopt;
    }

    std::vector<std::string> log;
    std::vector<uint8_t> lastFrame;
    uint64_t lastChangeCount = 0;
};
