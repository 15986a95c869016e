#pragma once

#include "common/DisplaySurface.h"
#include "common/ModuleError.h"
#include "support/StandaloneVideo.h"

#include <gtest/gtest.h>
#include <set>
#include <utility>

using Points = std::set<std::pair<int, int>>;

// A surface on the 640x200 chart screen, with what its tests look at.
class ChartModeTest : public ::testing::Test {
protected:
    void SetUp() override { surface.selectMode(graphicsMode640x200); }

    // Every attribute-1 pixel of the screen.
    Points inkedPixels() const {
        Points points;
        for (int y = 0; y < 200; ++y)
            for (int x = 0; x < 640; ++x)
                if (video.pixel(x, y) == 1) points.insert({x, y});
        return points;
    }

    ErrorCode failureOf(auto&& operation) {
        try {
            operation();
        } catch (const ModuleError& error) {
            return error.code;
        }
        ADD_FAILURE() << "no error";
        return ErrorCode{};
    }

    StandaloneVideo standalone;
    VideoAdapter& video = standalone.video;
    DisplaySurface surface{video};
};
