#pragma once

#include "host/roll/PageDrawing.h"

#include <cairo.h>
#include <cstdint>
#include <cstdio>
#include <string>
#include <unordered_map>

// Pages laid out as PageDrawing, drawn with cairo: a PDF's pages, or a PNG at 144 pixels an
// inch (a dot of the paper a pixel).
inline constexpr double pngScale = 2;

// Glyphs at their own widths, not fitted to whole pixels, as a PDF sets them.
void unhinted(cairo_t* cr);

// Text widths as cairo sets the typeface, each text measured once.
class CairoTextWidth {
public:
    CairoTextWidth();
    ~CairoTextWidth();
    CairoTextWidth(const CairoTextWidth&) = delete;
    CairoTextWidth& operator=(const CairoTextWidth&) = delete;

    double operator()(const std::string& text, double size, bool bold);

private:
    cairo_surface_t* surface;
    cairo_t* cr;
    std::unordered_map<std::string, double> widths;
};

// Draws everything on `drawing` in order.
void drawPage(cairo_t* cr, const PageDrawing& drawing);
// A cairo stream writer into the std::FILE* it is given.
cairo_status_t toFile(void* closure, const unsigned char* data, unsigned int length);

enum class Drawn : uint8_t { Whole, Unreadable, Stopped };
// Ends the drawing and its surface; false with the reason where it was not drawn whole or the
// write failed.
bool finished(cairo_t* cr, cairo_surface_t* surface, Drawn drawn, std::string& error);

// One page as a PNG file of `width` by `height` points; blank where `readable` is false (the
// roll could not be read), which is then the failure.
bool writePngDrawing(const PageDrawing& drawing, double width, double height, bool readable,
                     std::FILE* file, std::string& error);
// One page as a PDF document titled `title`.
bool writePdfDrawing(const PageDrawing& drawing, double width, double height, const char* title,
                     std::FILE* file, std::string& error);
