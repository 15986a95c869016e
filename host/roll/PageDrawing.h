#pragma once

#include "host/roll/RollLayout.h"

#include <functional>
#include <string>
#include <variant>
#include <vector>

// A page of the roll as a list of what is drawn on it, in points from its top left corner and in
// the order drawn: laid out once, drawn alike by each writer (cairo for PDF and PNG, SVG by
// hand), so that every page says the same in each.
// A colour of ink on the page, each part from 0 to 1.
struct InkColour {
    double r, g, b;
    friend bool operator==(const InkColour&, const InkColour&) = default;
};

// The one typeface of the pages, and its extent above and below the baseline in ems (DejaVu
// Sans: the box a reader of the PDF gives each word).
inline constexpr const char* pageTypeface = "DejaVu Sans";
inline constexpr double typefaceAscent = 0.928, typefaceDescent = 0.236;

// How wide `text` is in points at `size` points, bold or not.
using TextWidth = std::function<double(const std::string& text, double size, bool bold)>;

struct PageText {
    double x, baseline, size;
    bool bold;
    InkColour colour;
    std::string shown;
    std::string full; // what it stands for: the shown text, or all of what was shortened
    double width;     // of the shown text, as measured
    double top() const { return baseline - typefaceAscent * size; }
    double bottom() const { return baseline + typefaceDescent * size; }
};

struct PageLine {
    double x0, y0, x1, y1, width;
    InkColour colour;
};

// An outline.
struct PageFrame {
    double x, y, width, height, lineWidth;
    InkColour colour;
};

// A row's paper, its ink in black over what is below it.
struct PageInk {
    double x, y, width, height;
    size_t image; // in PageDrawing::images
};

using PageItem = std::variant<PageText, PageLine, PageFrame, PageInk>;

struct PageDrawing {
    std::vector<PageItem> items;
    std::vector<RowImage> images;
};

// Adds to a drawing, measuring its texts.
class PageSketch {
public:
    PageSketch(PageDrawing& drawing, const TextWidth& width) : page(drawing), measure(width) {}

    // `shown` from `x` on `baseline`, standing for `full` where it was shortened from that;
    // returns its width.
    double text(double x, double baseline, double size, bool bold, InkColour colour,
                const std::string& shown, const std::string& full = {}) {
        const double width = measure(shown, size, bold);
        page.items.emplace_back(
            PageText{x, baseline, size, bold, colour, shown, full.empty() ? shown : full, width});
        return width;
    }
    void line(double x0, double y0, double x1, double y1, double width, InkColour colour) {
        page.items.emplace_back(PageLine{x0, y0, x1, y1, width, colour});
    }
    void frame(double x, double y, double width, double height, double lineWidth,
               InkColour colour) {
        page.items.emplace_back(PageFrame{x, y, width, height, lineWidth, colour});
    }
    void ink(double x, double y, double width, double height, RowImage image) {
        page.images.push_back(std::move(image));
        page.items.emplace_back(PageInk{x, y, width, height, page.images.size() - 1});
    }
    double width(const std::string& text, double size, bool bold) const {
        return measure(text, size, bold);
    }

private:
    PageDrawing& page;
    const TextWidth& measure;
};
