#pragma once

#include "platform/video/Palette.h"
#include "platform/video/VideoAdapter.h"

#include <string>
#include <vector>

// A screen the host draws itself (the roll viewer), given twice: as the whole frame, its words
// drawn in the platform's 8x8 characters, for a window or a page; and as its lines from top to
// bottom, each a line of words or a band of picture at its rows of the frame, for a terminal,
// which writes the words as text and draws only the bands as pictures.
struct HostScreen {
    // Words starting at a pixel column of the frame. Printable ASCII, and "…" (in UTF-8) where
    // a text was shortened.
    struct Words {
        int x = 0;
        std::string text;
        Rgb colour{};
    };
    struct Line {
        int top = 0, height = 8; // rows of the frame
        bool picture = false;    // a band of the frame's picture, not words
        std::vector<Words> words;
        Rgb background{};
    };
    RgbFrame frame;
    Rgb background{};
    std::vector<Line> lines;
};

// The ellipsis that ends a shortened text, in UTF-8.
inline constexpr char ellipsis[] = "\u2026";
